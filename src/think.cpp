// Think driver: book move or iterative deepening under a time, depth or clock limit.
#include <sys/time.h>

#include <cstdio>
#include <cstring>

#include "book.h"
#include "console.h"
#include "notation.h"
#include "search.h"

int clock_ms;
int move_time_ms;
int depth_limit;
int start_ms;
int stop_ms;
int nodes;
int output_mode;
int time_up;
int ms_accurate;

namespace {

constexpr int MOVES_PER_CLOCK = 30;
constexpr int MS_PER_SECOND = 1000;
constexpr int MS_PER_HUNDREDTH = 10;

// Thrown by the clock check to leave the search; caught in think.
struct search_timeout {};

// True only while think runs a search, so that the clock check never fires elsewhere.
bool search_running = false;

// Lowers the clock by `used` milliseconds without overflowing.
void charge_clock(int used) {
    const long long remaining = static_cast<long long>(clock_ms) - used;
    clock_ms = remaining < INT32_MIN ? INT32_MIN : static_cast<int>(remaining);
}

// Runs the iterations; a time-out leaves by exception from the clock check.
void iterate() {
    for (long long d = 1; d <= depth_limit; ++d) {
        follow_pv = 1;
        std::printf("searching [%d,%d]\n", -INFINITE_SCORE, INFINITE_SCORE);
        const int s = search(-INFINITE_SCORE, INFINITE_SCORE, static_cast<int>(d), 1);
        print_search_line(static_cast<int>(d), s, 1);
        if (s > MATE_BOUND || s < -MATE_BOUND) return;
        move_top = 0;
    }
}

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

// Milliseconds since start_ms, correct across a wrap of the 32-bit clock value.
int elapsed_ms() { return static_cast<int>(static_cast<uint32_t>(get_ms()) - static_cast<uint32_t>(start_ms)); }

int (*read_clock_ms)() = wall_clock_ms;

// The clock in milliseconds, from whichever clock is installed.
int get_ms() { return read_clock_ms(); }

// Leaves the running search once its time is used up.
void check_time() {
    if (!search_running) return;
    if (elapsed_ms() < move_time_ms) return;
    time_up = 1;
    throw search_timeout{};
}

// Chooses a move for the side to move, from the book or by searching, and leaves it in pv[0][0] (0: none).
void think() {
    const move book_move = book_pick_move();
    pv[0][0] = book_move;
    if (book_move != -1) return;
    think_by_search();
}

// Iterative deepening from the current position; the move found is left in pv[0][0] (0: none).
void think_by_search() {
    time_up = 0;
    const int root_move_top = move_top;
    if (clock_ms != 0) {
        depth_limit = PLAY_BY_TIME_DEPTH;
        move_time_ms = clock_ms / MOVES_PER_CLOCK;
        std::printf("Think time = %.3fs\n", move_time_ms * 0.001);
    }
    start_ms = get_ms();
    stop_ms = static_cast<int>(static_cast<uint32_t>(start_ms) + static_cast<uint32_t>(move_time_ms));
    ply = 0;
    nodes = 0;
    std::memset(pv, 0, sizeof pv);
    std::memset(historyheuristic, 0, sizeof historyheuristic);
    if (output_mode == OUTPUT_CONSOLE) std::printf("ply   time     nodes  score  pv\n");

    search_running = true;
    try {
        iterate();
    } catch (const search_timeout&) {
        while (ply > 0) takeback();
        if (clock_ms != 0) {
            const int used = elapsed_ms();
            charge_clock(used);
            std::printf("Last think time was: %.3fs\n", used * 0.001);
            print_clock();
        }
    }
    search_running = false;
    // Drop the root's move list on every way out, so repeated thinks never pile lists up.
    move_top = root_move_top;
}

move play_chosen_move() {
    if (pv[0][0] == NULL_MOVE) return NULL_MOVE;
    if (makemove(pv[0][0])) return pv[0][0];
    think_by_search();
    if (pv[0][0] != NULL_MOVE) makemove(pv[0][0]);
    return pv[0][0];
}

// One line of search output: the console table row or the xboard thinking line.
void print_search_line(int depth, int score, int final) {
    if (output_mode != OUTPUT_CONSOLE && output_mode != OUTPUT_XBOARD) return;
    const int hundredths = elapsed_ms() / MS_PER_HUNDREDTH;
    if (output_mode == OUTPUT_CONSOLE)
        std::printf("%2d%c %6d %9d  %5d ", depth, final ? '*' : ' ', hundredths, nodes, score);
    else
        std::printf("%d %d %d %d", depth, score, hundredths, nodes);
    for (int j = 0; j < pv_length[0]; ++j) std::printf(" %s", move_to_text(pv[0][j]));
    std::printf("\n");
    std::fflush(stdout);
}
