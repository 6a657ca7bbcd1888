// The wall clock in milliseconds and the hook that replaces it.
#include "common/clock.h"

#include <sys/time.h>

#include <cstdint>

std::atomic<int> ms_accurate;

namespace {

// Wall clock in milliseconds as a wrapping 32-bit value; notes a reading with a millisecond part.
int wall_clock_ms() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    const int ms = static_cast<int>(tv.tv_usec / 1000);
    if (ms != 0) ms_accurate.store(1, std::memory_order_relaxed);
    const uint64_t total = static_cast<uint64_t>(tv.tv_sec) * MS_PER_SECOND + static_cast<uint64_t>(ms);
    return static_cast<int>(static_cast<uint32_t>(total));
}

}  // namespace

int (*read_clock_ms)() = wall_clock_ms;

// Reads the installed clock.
int get_ms() { return read_clock_ms(); }

// The difference of two readings, across a wrap of the 32-bit value.
int ms_since(int since) { return static_cast<int>(static_cast<uint32_t>(get_ms()) - static_cast<uint32_t>(since)); }

// Back to the wall clock, with no millisecond reading seen.
void reset_clock_state() {
    ms_accurate = 0;
    read_clock_ms = wall_clock_ms;
}
