// The playing search's budgets and the end-of-iteration decision.
#include "play/time_use.h"

#include <algorithm>

namespace play {

namespace {

constexpr int DEFAULT_HORIZON_MOVES = 30;
constexpr int MAX_HORIZON_MOVES = 50;
constexpr double INCREMENT_SHARE = 0.75;
// The soft budget is this part of the move's planned time: the stretches below add to it.
constexpr double SOFT_SHARE = 0.6;
// The hard budget may reach this multiple of the planned time, but never this share of the clock.
constexpr double HARD_FACTOR = 3.0;
constexpr double HARD_CLOCK_SHARE = 0.2;
constexpr int MIN_MOVE_MS = 1;

constexpr double INSTABILITY_WEIGHT = 0.5;
constexpr double MAX_STRETCH = 2.0;
constexpr double SCORE_DROP_PER_STEP = 100.0;
constexpr double SCORE_DROP_WEIGHT = 0.5;
constexpr double MAX_SCORE_DROP_STRETCH = 1.6;
constexpr double CLEAR_BEST_SHARE = 0.85;
constexpr double CLEAR_BEST_SHRINK = 0.6;

}  // namespace

// A share of the usable time spread over the moves to come, with most of the increment on top.
time_budget plan_time(int remaining_ms, int increment_ms, int moves_to_go, int overhead_ms) {
    const double usable = std::max(MIN_MOVE_MS, remaining_ms - overhead_ms);
    const int horizon = moves_to_go > 0 ? std::min(moves_to_go, MAX_HORIZON_MOVES) : DEFAULT_HORIZON_MOVES;
    const double planned = usable / horizon + std::max(0, increment_ms) * INCREMENT_SHARE;
    const double hard = std::min(planned * HARD_FACTOR, usable * HARD_CLOCK_SHARE);
    time_budget b{};
    b.hard_ms = std::max(MIN_MOVE_MS, static_cast<int>(hard));
    b.soft_ms = std::max(MIN_MOVE_MS, std::min(b.hard_ms, static_cast<int>(planned * SOFT_SHARE)));
    return b;
}

// The soft budget scaled by the trend, never past the hard one.
bool ends_after_iteration(const time_budget& budget, int elapsed_ms, const iteration_trend& trend) {
    if (budget.soft_ms <= 0) return false;
    double stretch = 1.0 + INSTABILITY_WEIGHT * trend.instability;
    stretch *= std::min(MAX_SCORE_DROP_STRETCH, 1.0 + SCORE_DROP_WEIGHT * trend.score_drop / SCORE_DROP_PER_STEP);
    stretch = std::min(MAX_STRETCH, stretch);
    if (trend.best_move_share > CLEAR_BEST_SHARE) stretch *= CLEAR_BEST_SHRINK;
    const double limit = std::min<double>(budget.soft_ms * stretch, budget.hard_ms);
    return elapsed_ms >= limit;
}

}  // namespace play
