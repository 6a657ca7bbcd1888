// Reading the console's words, numbers and line arguments from standard input.
#pragma once

#include <string_view>

constexpr int INPUT_BUFFER_SIZE = 256;  // 255 characters and the terminator

// Reads the next word into buf (cut to 255 characters, the rest of the word skipped).
// Returns false at end of input.
bool read_word(char* buf);

// Reads a decimal integer after any white space, saturated to 32 bits. Returns false when
// no digits follow; the characters that are no number stay in the input.
bool read_int(int& value);

// Skips white space (line ends included) and reads up to the next line end, cut to 255 characters.
void read_rest_of_line(char* buf);

// Reads the next word into buf if one follows on the current line; false otherwise.
bool read_word_on_line(char* buf);

// Reads one line of at most 255 characters, its line end included, into buf; the rest of a longer
// line is skipped, so that its tail is never taken for a line of its own. Returns false at end of input.
bool read_line(char* buf);

// The longest line the protocol modes read whole (a UCI "position" with a move list as long as the
// game record fits); the rest of a longer line is skipped.
constexpr int LONG_LINE_SIZE = 65536;

// What a look for a line that is already there found.
enum class waiting_line {
    taken,    // a whole line is in buf
    not_yet,  // no whole line has come yet; what came of one is kept for later
    ended,    // the input has ended
};

// Takes a whole line, without its line end (and a carriage return before it), into buf (at least
// LONG_LINE_SIZE bytes) if standard input holds one now, and never waits: the bytes of a line not yet
// finished are kept, to be continued by the next read. The last line may end with the input instead.
waiting_line take_waiting_line(char* buf);

// Reads a whole line as take_waiting_line does, waiting for it; false at end of input.
bool read_whole_line(char* buf);

// Forgets a word given back, so that reading starts afresh (a new session on a new input).
void reset_input();

// Makes `word` the result of the next read_word, as if it had not been read.
void give_back_word(const char* word);

// Parses an optional sign and digits at p, after leading white space; saturates to 32 bits.
// Returns false when there are no digits. p is advanced past what was read.
bool parse_int(const char*& p, int& value);
// The same, saturated to 64 bits.
bool parse_int64(const char*& p, long long& value);

// Clamps a 64-bit value into the 32-bit range.
int saturate_int(long long v);
