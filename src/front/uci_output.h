// Where the UCI mode writes: while the mode runs, standard output discards (the engine's console texts
// go nowhere) and protocol lines go to the stream it was, each sent whole at once.
#pragma once

#include <cstddef>
#include <cstdio>
#include <mutex>

#include "common/search_listener.h"

namespace uci_mode {

// The longest message text of a line, and the longest echo of the input inside one.
constexpr int INFO_TEXT_SIZE = 512;
constexpr int REASON_SIZE = 256;

// The protocol stream (the real standard output) while the mode runs.
extern std::FILE* protocol_out;

// From now on standard output discards, and protocol lines go to the stream it was.
void divert_console_output();
// Standard output is the protocol stream again.
void restore_console_output();
// Held while a line is written: the search's thread and the input's both write lines, and neither
// may cut into the other's. send takes it itself; a line written in parts takes it around them.
extern std::mutex line_mutex;
// Ends the protocol line being written and sends it at once.
void end_line();
// Writes one whole protocol line and sends it at once.
__attribute__((format(printf, 1, 2))) void send(const char* format, ...);
// An "info string" line; what it echoes of the input is made printable first.
__attribute__((format(printf, 1, 2))) void send_info_string(const char* format, ...);
// The score of a report as UCI writes it: centipawns, or mate in moves (negative when the side to
// move is mated).
void format_score(const search_report& r, char* out, size_t size);

}  // namespace uci_mode
