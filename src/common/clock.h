// The millisecond clock every search reads: the wall clock, or a clock a test harness installs.
#pragma once

#include <atomic>

constexpr int MS_PER_SECOND = 1000;

// Set once a reading has had a millisecond part: the clock then ticks finer than whole seconds.
// Atomic, since the search threads all read the clock.
extern std::atomic<int> ms_accurate;

// The clock in milliseconds, from whichever clock is installed, as a wrapping 32-bit value.
int get_ms();
// The clock that get_ms reads: the wall clock in milliseconds as a wrapping 32-bit value. The
// fuzzing harness installs a simulated clock, so that every search there ends after little work.
extern int (*read_clock_ms)();
// Milliseconds from the reading `since` to now, correct across a wrap of the 32-bit clock value.
int ms_since(int since);
// The wall clock installed and no millisecond reading seen, as the process starts.
void reset_clock_state();
