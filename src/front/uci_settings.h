// The values of the UCI mode's options (front/uci_option_table.h says how each is set), as the
// searches, the book and the answers read them.
#pragma once

#include <string>

#include "play/skill.h"

namespace uci_mode {

constexpr int DEFAULT_MOVE_OVERHEAD_MS = 30;
constexpr int MAX_MOVE_OVERHEAD_MS = 5000;
constexpr int MAX_MULTIPV = 64;

extern int multipv_lines;
extern int search_threads;  // "Threads"
extern int ponder_option;
extern int own_book;
extern int skill_level;
extern int limit_strength;
extern int uci_elo;
extern int analyse_mode;
extern int search_index;  // the search "go" runs, by search_kind (front/uci_searchers.h)
extern int move_overhead_ms;
extern int use_network;        // "Use NNUE"
extern std::string eval_file;  // "EvalFile"

}  // namespace uci_mode
