// The fixed search's output lines: each iteration's result and each new best root move go to the
// listener in search_output (time_control.h); the console table and the xboard thinking lines are
// two such listeners.
#pragma once

#include "common/search_listener.h"
#include "rules/types.h"

// Reports an iteration's result (final) or a new best root move, with its principal variation, to
// the listener in search_output; nothing when there is none.
void print_search_line(int depth, int score, int final, const move* line, int length);
// The mate distance in moves of a score of the fixed search, 0 when it is no mate score.
int mate_moves_of(int score);

// The console's table: a header, a row per new best root move and a marked row per iteration.
search_listener& console_table_lines();
// The xboard thinking lines: one per new best root move and per iteration.
search_listener& xboard_thinking_lines();
