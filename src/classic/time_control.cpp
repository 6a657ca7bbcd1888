// The clock readings, the time check and the clock line.
#include "classic/time_control.h"

#include <cstdint>
#include <cstdio>

int clock_ms;
int move_time_ms;
int depth_limit;
int start_ms;
int stop_ms;
int nodes;
int time_up;
int soft_stop_ms;
search_listener* search_output = nullptr;

namespace {

constexpr int SECONDS_PER_HOUR = 3600;
constexpr int SECONDS_PER_MINUTE = 60;

// True only while the think driver runs a search, so that the time check never fires elsewhere.
bool search_running = false;

}  // namespace

// Milliseconds since the search started, across a wrap of the 32-bit clock value.
int elapsed_ms() { return ms_since(start_ms); }

// Turns the time check on while a search runs and off after it.
void set_search_running(bool running) { search_running = running; }

// Leaves the running search once its time is used up.
void check_time() {
    if (!search_running) return;
    if (search_output != nullptr && search_output->poll()) throw search_timeout{};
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
    time_up = 0;
    soft_stop_ms = 0;
    search_output = nullptr;
    search_running = false;
    reset_clock_state();
}
