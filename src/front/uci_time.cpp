// A share of the remaining time that uses the increment and the moves to the next time control;
// never more than a fixed part of what is left, so that the clock is used but never runs out.
#include "front/uci_time.h"

#include <algorithm>

#include "classic/time_control.h"

namespace {

// Moves the remaining time is spread over when "movestogo" is not given.
constexpr int DEFAULT_HORIZON_MOVES = 25;
// The most moves a "movestogo" spreads the time over.
constexpr int MAX_HORIZON_MOVES = 50;
// Parts of the increment spent on top of the share, in quarters.
constexpr int INCREMENT_QUARTERS = 3;
// At most this fraction (in quarters) of the usable time goes into one move.
constexpr int MOVE_CAP_QUARTERS = 3;
// The hard limit may reach this multiple of the planned time, within the cap.
constexpr int HARD_LIMIT_FACTOR = 3;
// No new iteration starts after this part (in tenths) of the planned time: it would not finish.
constexpr int SOFT_LIMIT_TENTHS = 6;
constexpr int MIN_MOVE_MS = 1;

// Limits under a game clock: remaining time and increment of the side, moves to go.
search_plan plan_by_clock(int remaining_ms, int increment_ms, int moves_to_go, int overhead_ms) {
    const long long usable = std::max<long long>(MIN_MOVE_MS, static_cast<long long>(remaining_ms) - overhead_ms);
    const long long horizon = moves_to_go > 0 ? std::min(moves_to_go, MAX_HORIZON_MOVES) : DEFAULT_HORIZON_MOVES;
    const long long cap = std::max<long long>(MIN_MOVE_MS, usable * MOVE_CAP_QUARTERS / 4);
    const long long increment = std::max(0, increment_ms);
    const long long planned = std::min(cap, usable / horizon + increment * INCREMENT_QUARTERS / 4);
    const long long hard = std::min(cap, planned * HARD_LIMIT_FACTOR);
    search_plan plan{};
    plan.hard_ms = static_cast<int>(std::max<long long>(MIN_MOVE_MS, hard));
    plan.soft_ms = static_cast<int>(std::max<long long>(MIN_MOVE_MS, planned * SOFT_LIMIT_TENTHS / 10));
    return plan;
}

}  // namespace

// Depth and node limits as asked; time from movetime, the clock, or none (analysis or fixed depth).
search_plan plan_search(const go_request& request, int side, int overhead_ms) {
    search_plan plan{UNLIMITED_MOVE_TIME_MS, 0, 0, 0, false};
    const bool has_clock = request.time_ms[side] >= 0;
    const bool fixed = request.depth > 0 || request.nodes > 0 || request.move_time_ms >= 0;
    if (request.infinite || request.ponder || (!has_clock && !fixed)) {
        plan.analysis = true;
    } else if (request.move_time_ms >= 0) {
        plan.hard_ms = std::max(MIN_MOVE_MS, request.move_time_ms - overhead_ms);
    } else if (has_clock) {
        plan = plan_by_clock(request.time_ms[side], request.increment_ms[side], request.moves_to_go, overhead_ms);
    }
    // No search plans on more than the longest time a move may take at all.
    plan.hard_ms = std::min(plan.hard_ms, UNLIMITED_MOVE_TIME_MS);
    plan.soft_ms = std::min(plan.soft_ms, UNLIMITED_MOVE_TIME_MS);
    plan.depth = request.depth > 0 ? request.depth : PLAY_BY_TIME_DEPTH;
    plan.nodes = std::max(0, request.nodes);
    return plan;
}
