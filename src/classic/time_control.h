// The time control and the search clock: the settings the front ends make, the clock readings,
// the node count, and the time check that stops a running search.
#pragma once

#include "common/clock.h"
#include "common/search_listener.h"

constexpr int DEFAULT_CLOCK_MS = 5400000;
constexpr int PLAY_BY_TIME_DEPTH = 32;
// A fixed depth below one ply would run no iteration and find no move; "sd" refuses it.
constexpr int MIN_SEARCH_DEPTH = 1;
constexpr int UNLIMITED_MOVE_TIME_MS = 33554432;
constexpr int NODES_PER_TIME_CHECK = 1024;
// Under a game clock each move may use this fraction of what is left.
constexpr int MOVES_PER_CLOCK = 30;
constexpr int MS_PER_CENTISECOND = 10;

// The game clock (0: none), the time per move, and the depth limit (PLAY_BY_TIME_DEPTH: by time).
extern int clock_ms;
extern int move_time_ms;
extern int depth_limit;
extern int start_ms;
extern int stop_ms;
extern int nodes;
extern int time_up;
// When set (ms after the start, 0: never), no new iteration starts once this much time is used.
extern int soft_stop_ms;
// The listener the running search reports its lines to and polls at every time check (nullptr: no
// lines and no poll): the front end sets it before thinking.
extern search_listener* search_output;

// Thrown by the time check to leave a running search; caught by the think driver.
struct search_timeout {};

// Milliseconds since start_ms, correct across a wrap of the 32-bit clock value.
int elapsed_ms();
// Marks whether a search is running: the time check fires only then.
void set_search_running(bool running);
// Leaves the running search, by throwing search_timeout, once its time is used up.
void check_time();
// Lowers the game clock by `used` milliseconds without overflowing.
void charge_clock(int used);
// Prints the current time control in one line.
void print_clock();
// The time control and clock as the process starts: nothing set, the wall clock installed.
void reset_time_control_state();

// Counts a node and looks at the clock every NODES_PER_TIME_CHECK nodes.
inline void count_node() {
    nodes = static_cast<int>(static_cast<unsigned>(nodes) + 1u);  // wraps like a 32-bit counter
    if ((nodes & (NODES_PER_TIME_CHECK - 1)) == 0) check_time();
}
