// A share of the remaining time that uses the increment and the moves to the next time control;
// never more than a fixed part of what is left, so that the clock is used but never runs out.
#include "front/uci_time.h"

#include <algorithm>
#include <cstdint>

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
// The least node count.
constexpr long long MIN_NODES = 1;

// Limits under a game clock: remaining time (above zero) and increment of the side, moves to go.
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
    plan.depth = PLAY_BY_TIME_DEPTH;
    return plan;
}

// Whether "go" names any word of the game clock.
bool names_the_clock(const go_request& r) {
    return r.time_ms[0] || r.time_ms[1] || r.increment_ms[0] || r.increment_ms[1] || r.moves_to_go;
}

// The shortest search that still returns a legal move: one ply, the least time.
search_plan shortest_search() { return search_plan{MIN_MOVE_MS, 0, SHORTEST_SEARCH_DEPTH, std::nullopt, false}; }

// The time of a search by the clock of `side`; a missing clock is 0 plus the increment.
search_plan plan_by_side_clock(const go_request& r, int side, int overhead_ms) {
    const int increment = r.increment_ms[side].value_or(0);
    const long long clock = r.time_ms[side] ? *r.time_ms[side] : static_cast<long long>(increment);
    if (clock <= 0) return shortest_search();
    return plan_by_clock(static_cast<int>(clock), increment, r.moves_to_go.value_or(0), overhead_ms);
}

// The deepest iteration asked for: the depth, or the plies a mate of that many moves takes, the
// lower of the two when both are given, never below one ply.
std::optional<int> requested_depth(const go_request& r) {
    std::optional<long long> depth;
    if (r.depth) depth = *r.depth;
    if (r.mate) depth = std::min(depth.value_or(INT32_MAX), 2LL * *r.mate - 1);
    if (!depth) return std::nullopt;
    return static_cast<int>(std::clamp<long long>(*depth, SHORTEST_SEARCH_DEPTH, INT32_MAX));
}

}  // namespace

// Analysis, a fixed move time, the clock, or no time limit (a fixed depth or node count).
search_plan plan_search(const go_request& request, int side, int overhead_ms) {
    const bool fixed = request.depth || request.nodes || request.mate || request.move_time_ms;
    search_plan plan{UNLIMITED_MOVE_TIME_MS, 0, PLAY_BY_TIME_DEPTH, std::nullopt, false};
    if (request.infinite || request.ponder || (!names_the_clock(request) && !fixed)) {
        plan.analysis = true;
    } else if (request.move_time_ms) {
        plan.hard_ms = static_cast<int>(std::clamp<long long>(static_cast<long long>(*request.move_time_ms) - overhead_ms,
                                                              MIN_MOVE_MS, UNLIMITED_MOVE_TIME_MS));
    } else if (names_the_clock(request)) {
        plan = plan_by_side_clock(request, side, overhead_ms);
    }
    // No search plans on more than the longest time a move may take at all.
    plan.hard_ms = std::min(plan.hard_ms, UNLIMITED_MOVE_TIME_MS);
    plan.soft_ms = std::min(plan.soft_ms, UNLIMITED_MOVE_TIME_MS);
    // The shortest search stays at one ply; any other takes the depth asked for.
    const std::optional<int> depth = requested_depth(request);
    if (depth && plan.depth != SHORTEST_SEARCH_DEPTH) plan.depth = *depth;
    if (request.nodes) plan.nodes = std::max(MIN_NODES, *request.nodes);
    return plan;
}
