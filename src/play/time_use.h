// How long the playing search thinks: a soft and a hard budget from the clock, and the decision after
// each iteration, which stretches the soft budget while the best move changes or the score falls and
// shrinks it when one move takes nearly all the effort.
#pragma once

#include <cstdint>

namespace play {

// The two budgets of one move, in milliseconds.
struct time_budget {
    int soft_ms;
    int hard_ms;
};

// Budgets from the side's remaining time, increment and moves to the next time control (0: none
// given), less the interface's overhead per move.
time_budget plan_time(int remaining_ms, int increment_ms, int moves_to_go, int overhead_ms);

// What the iterations so far say about the move.
struct iteration_trend {
    double instability;      // recent changes of the best move, decayed each iteration
    int score_drop;          // how far the score fell below the previous iterations' (centipawns, >= 0)
    double best_move_share;  // share of the last iteration's root nodes spent on the best move
};

// Whether a search that has used `elapsed_ms` ends after this iteration.
bool ends_after_iteration(const time_budget& budget, int elapsed_ms, const iteration_trend& trend);

}  // namespace play
