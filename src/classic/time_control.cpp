// The clock readings, the time check and the clock line.
#include "classic/time_control.h"

#include <sys/time.h>

#include <cstdint>
#include <cstdio>

int clock_ms;
int move_time_ms;
int depth_limit;
int start_ms;
int stop_ms;
int nodes;
int time_up;
int ms_accurate;
int soft_stop_ms;
void (*search_poll)() = nullptr;

namespace {

constexpr int SECONDS_PER_HOUR = 3600;
constexpr int SECONDS_PER_MINUTE = 60;

// True only while the think driver runs a search, so that the time check never fires elsewhere.
bool search_running = false;

// Wall clock in milliseconds as a wrapping 32-bit value; notes a reading with a millisecond part.
int wall_clock_ms() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    const int ms = static_cast<int>(tv.tv_usec / 1000);
    if (ms != 0) ms_accurate = 1;
    const uint64_t total = static_cast<uint64_t>(tv.tv_sec) * MS_PER_SECOND + static_cast<uint64_t>(ms);
    return static_cast<int>(static_cast<uint32_t>(total));
}

}  // namespace

int (*read_clock_ms)() = wall_clock_ms;

// Reads the installed clock.
int get_ms() { return read_clock_ms(); }

// Milliseconds since the search started, across a wrap of the 32-bit clock value.
int elapsed_ms() { return static_cast<int>(static_cast<uint32_t>(get_ms()) - static_cast<uint32_t>(start_ms)); }

// Turns the time check on while a search runs and off after it.
void set_search_running(bool running) { search_running = running; }

// Leaves the running search once its time is used up.
void check_time() {
    if (!search_running) return;
    if (search_poll != nullptr) search_poll();
    if (elapsed_ms() < move_time_ms) return;
    time_up = 1;
    throw search_timeout{};
}

// Takes `used` milliseconds off the game clock, stopping at the lowest 32-bit value.
void charge_clock(int used) {
    const long long remaining = static_cast<long long>(clock_ms) - used;
    clock_ms = remaining < INT32_MIN ? INT32_MIN : static_cast<int>(remaining);
}

// The game clock as hours, minutes, seconds and milliseconds, or the fixed time or depth.
void print_clock() {
    if (clock_ms != 0) {
        const int s = clock_ms / MS_PER_SECOND;
        std::printf("CLOCK = %02dH:%02dM:%02dS.%03d\n", s / SECONDS_PER_HOUR, (s % SECONDS_PER_HOUR) / SECONDS_PER_MINUTE,
                    s % SECONDS_PER_MINUTE, clock_ms % MS_PER_SECOND);
    } else if (depth_limit == PLAY_BY_TIME_DEPTH) {
        std::printf("FIXED TIME = %dsec\n", move_time_ms / MS_PER_SECOND);
    } else {
        std::printf("FIXED DEPTH = %d\n", depth_limit);
    }
}

// Every setting and reading zeroed, no search running, the wall clock installed.
void reset_time_control_state() {
    clock_ms = move_time_ms = depth_limit = 0;
    start_ms = stop_ms = nodes = 0;
    time_up = ms_accurate = 0;
    soft_stop_ms = 0;
    search_poll = nullptr;
    search_running = false;
    read_clock_ms = wall_clock_ms;
}
