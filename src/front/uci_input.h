// The UCI mode's input: command lines one after another, and while a search runs the lines that
// arrive then: "isready" answered, "stop", "quit" and "ponderhit" taken at once, every other line
// kept, in order, for when the search has ended.
#pragma once

namespace uci_mode {

// What the input asked of the running search.
extern bool stop_requested;
extern bool ponderhit_received;
// No line will be read any more: the input has ended, or "quit" came. Every search then stops at
// once, and the lines kept from before still run.
extern bool input_over;
// Run at "ponderhit" while a "go ponder" search runs (nullptr otherwise): its timing starts.
extern void (*ponderhit_action)();

// The next command line: the lines kept during a search first, in order, then standard input;
// nullptr when none is left.
char* next_line();
// Serves every whole line that is there while a search runs; true when one of them, or the end of
// input (or "quit"), ends the search. A line not yet finished is left for later.
bool input_ends_search();
// In analysis a finished search still waits for "stop" (or "ponderhit" while pondering) before
// its best move.
void wait_for_stop();
// Nothing asked and nothing kept, the input open, as the process starts.
void reset_input_state();

}  // namespace uci_mode
