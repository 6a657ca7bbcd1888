// Benchmark: three fixed-depth searches of one position, best time, nodes per second and a score.
#include "classic/bench.h"

#include <cstdio>

#include "classic/book.h"
#include "classic/game_setup.h"
#include "classic/search_lines.h"
#include "classic/think.h"
#include "classic/time_control.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/notation.h"

namespace {

// Nodes per second that score 1.0 is the reciprocal of this constant.
constexpr double BENCH_REFERENCE = 4.112366296690779e-06;

}  // namespace

// Searches the benchmark position three times and reports the best time, nodes per second and score.
void bench() {
    book_close();
    clock_ms = 0;
    move_time_ms = UNLIMITED_MOVE_TIME_MS;
    depth_limit = BENCH_DEPTH;
    int times[BENCH_RUNS];
    for (int run = 0; run < BENCH_RUNS; ++run) {
        setfen(BENCH_FEN);
        if (run == 0) display_board(game_position);
        search_output = &console_table_lines();
        think();
        times[run] = elapsed_ms();
        std::printf("Time: %d ms\n", times[run]);
    }
    int best = times[0];
    for (int run = 1; run < BENCH_RUNS; ++run)
        if (times[run] < best) best = times[run];
    std::printf("\n");
    std::printf("Nodes: %d\n", nodes);
    std::printf("Best time: %d ms\n", best);
    if (!ms_accurate) {
        std::printf("\n");
        std::printf("Your compiler's ftime() function is apparently only accurate\n");
        std::printf("to the second. Please change the get_ms() function in main\n");
        std::printf("to make it more accurate.\n");
        std::printf("\n");
        return;
    }
    if (best == 0) {
        std::printf("(invalid)\n");
        return;
    }
    const double nps = nodes / static_cast<double>(best) * 1000.0;
    const double score = nps * BENCH_REFERENCE;
    std::printf("Nodes per second: %d (Score: %.3f)\n", static_cast<int>(nps), score);
    setup_start_position();
    book_open();
}
