// The UCI mode's input: command lines one after another, and while a "go" thinks on a thread of its
// own, the lines that arrive then, read and served on this one: "isready" answered, "stop", "quit"
// and "ponderhit" taken at once, every other line kept, in order, for when the search has ended
// (so that a "setoption" of "Threads" or "Hash" waits for it).
#pragma once

#include <atomic>
#include <functional>

namespace uci_mode {

// What the input asked of the running search.
extern std::atomic<bool> stop_requested;
extern std::atomic<bool> ponderhit_received;
// No line will be read any more: the input has ended, or "quit" came. Every search then stops at
// once, and the lines kept from before still run.
extern std::atomic<bool> input_over;
// Run on the thinking thread at "ponderhit" while a "go ponder" search runs (nullptr otherwise):
// its timing starts.
extern void (*ponderhit_action)();

// The next command line: the lines kept during a search first, in order, then standard input;
// nullptr when none is left.
char* next_line();
// Runs `think` on a thread of its own and serves the lines that arrive meanwhile, until it is done.
void think_while_serving_input(const std::function<void()>& think);
// Called by the thinking thread just before it answers: the lines that come from then on are read
// after the go, as commands of their own (an interface may send them as soon as it sees the answer).
void answer_coming();
// Asked by the thinking thread at its time checks: runs the ponderhit action the first time one has
// come, and says whether the input ends the search.
bool input_ends_search();
// In analysis a finished search still waits for "stop" (or "ponderhit" while pondering) before
// its best move.
void wait_for_stop();
// Nothing asked and nothing kept, the input open, as the process starts.
void reset_input_state();

}  // namespace uci_mode
