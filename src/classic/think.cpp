// Think driver: book move or iterative deepening under a time, depth or clock limit.
#include "classic/think.h"

#include <cstdint>
#include <cstdio>

#include "classic/book.h"
#include "classic/ordering.h"
#include "classic/search.h"
#include "classic/search_lines.h"
#include "classic/time_control.h"
#include "rules/game_position.h"
#include "rules/makemove.h"
#include "rules/position.h"

namespace {

// Runs the iterations; a time-out leaves by exception from the clock check.
void iterate() {
    for (long long d = 1; d <= depth_limit; ++d) {
        follow_pv = 1;
        std::printf("searching [%d,%d]\n", -INFINITE_SCORE, INFINITE_SCORE);
        const int s = search(-INFINITE_SCORE, INFINITE_SCORE, static_cast<int>(d), 1);
        print_search_line(static_cast<int>(d), s, 1, pv[0], pv_length[0]);
        if (s > MATE_BOUND || s < -MATE_BOUND) return;
        move_top = 0;
        if (soft_stop_ms > 0 && elapsed_ms() >= soft_stop_ms) return;
    }
}

// Under a game clock: play by time, a share of the clock for this move, announced.
void take_move_time_from_clock() {
    depth_limit = PLAY_BY_TIME_DEPTH;
    move_time_ms = clock_ms / MOVES_PER_CLOCK;
    std::printf("Think time = %.3fs\n", move_time_ms * 0.001);
}

// After a search stopped by the clock: take back the line it was in and charge the clock.
void end_timed_out_search() {
    while (ply > 0) takeback(game_position);
    if (clock_ms == 0) return;
    const int used = elapsed_ms();
    charge_clock(used);
    std::printf("Last think time was: %.3fs\n", used * 0.001);
    print_clock();
}

}  // namespace

// The book's move when it has one for this game and it is legal here (a book line can hold a move
// that leaves the own king attacked), else a search.
void think() {
    const move book_move = book_pick_move();
    if (book_move != NO_BOOK_MOVE && is_legal_here(game_position, book_move)) {
        pv[0][0] = book_move;
        return;
    }
    think_by_search();
}

// Searches deeper and deeper until the time or depth limit; the first move of the line is the answer.
void think_by_search() {
    time_up = 0;
    const int root_move_top = move_top;
    if (clock_ms != 0) take_move_time_from_clock();
    start_ms = get_ms();
    stop_ms = static_cast<int>(static_cast<uint32_t>(start_ms) + static_cast<uint32_t>(move_time_ms));
    ply = 0;
    nodes = 0;
    clear_pv();
    clear_history();
    if (search_output != nullptr) search_output->search_started();

    set_search_running(true);
    try {
        iterate();
    } catch (const search_timeout&) {
        end_timed_out_search();
    }
    set_search_running(false);
    // Drop the root's move list on every way out, so repeated thinks never pile lists up.
    move_top = root_move_top;
}

// Makes the move think chose, which is always legal.
move play_chosen_move() {
    if (pv[0][0] != NULL_MOVE) makemove(game_position, pv[0][0]);
    return pv[0][0];
}
