// The strength levels: node budgets, lines and the weighted draw among them.
#include "play/skill.h"

#include <algorithm>
#include <cmath>

#include "rules/attacks.h"
#include "rules/legal_moves.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/position.h"

namespace play {

namespace {

// Level 0 may start no iteration after 2^6 nodes (so it searches one ply); each level up multiplies
// the budget by 2^0.7, about 1.6, so that level 19 stops near 600,000 nodes.
constexpr double BUDGET_BITS_AT_LEVEL_ZERO = 6.0;
constexpr double BUDGET_BITS_PER_LEVEL = 0.7;
constexpr int WEAKENED_LINES = 4;
// The spread of the draw: 200 cp at level 0, less by this much for each level up.
constexpr double SPREAD_CP_PER_LEVEL = 10.0;

// The first root move, in the search's order, that allows no mate in one; the best when all do.
move first_move_without_mate_in_one(worker& w) {
    for (int i = 0; i < w.root_count; ++i)
        if (!allows_mate_in_one(w.pos, w.root_moves[i].m)) return w.root_moves[i].m;
    return w.root_moves[0].m;
}

}  // namespace

skill_plan plan_for_level(double level) {
    const double l = std::clamp(level, static_cast<double>(MIN_SKILL_LEVEL), static_cast<double>(FULL_STRENGTH_LEVEL));
    skill_plan plan{};
    plan.node_budget = static_cast<uint64_t>(std::exp2(BUDGET_BITS_AT_LEVEL_ZERO + BUDGET_BITS_PER_LEVEL * l));
    plan.lines = WEAKENED_LINES;
    plan.spread_cp = SPREAD_CP_PER_LEVEL * (FULL_STRENGTH_LEVEL - l);
    return plan;
}

// Linear between the neighbouring calibrated levels.
double level_for_elo(int elo) {
    const skill_point* p = SKILL_CALIBRATION;
    const int last = SKILL_CALIBRATION_POINTS - 1;
    if (elo <= p[0].elo) return p[0].level;
    for (int i = 0; i < last; ++i) {
        if (elo > p[i + 1].elo) continue;
        const double t = static_cast<double>(elo - p[i].elo) / (p[i + 1].elo - p[i].elo);
        return p[i].level + t * (p[i + 1].level - p[i].level);
    }
    return p[last].level;
}

// A found mate is played; otherwise each line that allows no mate in one (and, unless the best line
// is mated too, does not walk into a mate the search saw) weighs exp(-(best - score) / spread).
move choose_weakened_move(worker& w, const skill_plan& plan, double uniform) {
    const int best = root_score(w.root_moves[0]);
    if (best >= SCORE_MATE_BOUND) return w.root_moves[0].m;
    const int count = std::min(plan.lines, w.root_count);
    double weights[WEAKENED_LINES] = {};
    double total = 0;
    for (int i = 0; i < count && i < WEAKENED_LINES; ++i) {
        const root_move& rm = w.root_moves[i];
        const int score = root_score(rm);
        if (score == -SCORE_INFINITE || allows_mate_in_one(w.pos, rm.m)) continue;
        if (score <= -SCORE_MATE_BOUND && best > -SCORE_MATE_BOUND) continue;
        weights[i] = std::exp(-(best - score) / std::max(plan.spread_cp, 1.0));
        total += weights[i];
    }
    if (total == 0) return first_move_without_mate_in_one(w);
    double point = uniform * total;
    for (int i = 0; i < count && i < WEAKENED_LINES; ++i) {
        if (weights[i] == 0) continue;
        if (point < weights[i]) return w.root_moves[i].m;
        point -= weights[i];
    }
    // Rounding left the point past the last weight: the last line with one.
    for (int i = std::min(count, WEAKENED_LINES) - 1; i >= 0; --i)
        if (weights[i] != 0) return w.root_moves[i].m;
    return w.root_moves[0].m;
}

// Every reply is tried: one that checks and leaves no legal move is a mate.
bool allows_mate_in_one(position& pos, move m) {
    if (!makemove(pos, m)) return false;
    const int first = pos.move_top;
    generate_moves_unscored(pos);
    bool mate = false;
    for (int i = first; i < pos.move_top && !mate; ++i) {
        if (!makemove(pos, pos.move_stack[i].m)) continue;
        mate = side_to_move_in_check(pos) && !has_legal_move(pos);
        takeback(pos);
    }
    pos.move_top = first;
    takeback(pos);
    return mate;
}

}  // namespace play
