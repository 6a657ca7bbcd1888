// Strength levels for play against people: below full strength the playing search gets a node
// budget and several lines, and the move is drawn at random among the best of them, worse lines the
// less likely the higher the level. A level never passes over a mate it found, and never plays a
// move that allows a mate in one while another move does not. The levels' Elo figures come from
// matches (play/skill_calibration.h), so that an Elo asked for maps to a level between them.
#pragma once

#include <cstdint>

#include "play/skill_calibration.h"
#include "play/worker.h"
#include "rules/position.h"

namespace play {

constexpr int MIN_SKILL_LEVEL = 0;
constexpr int FULL_STRENGTH_LEVEL = 20;

// The Elo range that levels can be asked for by: from the weakest to the strongest calibrated level.
constexpr int WEAKEST_ELO = SKILL_CALIBRATION[0].elo;
constexpr int STRONGEST_ELO = SKILL_CALIBRATION[SKILL_CALIBRATION_POINTS - 1].elo;

// How a level below full strength searches and chooses.
struct skill_plan {
    uint64_t node_budget;  // no new iteration once the search has used this many nodes
    int lines;             // root lines searched in full (MultiPV) to choose from
    double spread_cp;      // a line this much worse than the best is e times less likely
};

// Whether a level (0..20, fractions between) plays below full strength.
constexpr bool is_weakened(double level) { return level < FULL_STRENGTH_LEVEL; }
// The plan of a level below full strength.
skill_plan plan_for_level(double level);
// The level that plays at about `elo` on the calibrated scale, interpolated between calibrated
// levels (WEAKEST_ELO..STRONGEST_ELO; beyond them the nearest end).
double level_for_elo(int elo);
// The move to play after a search under the plan: a random draw (uniform in [0, 1)) among the
// plan's best root lines, weighted by their scores, with the guards against mates above.
move choose_weakened_move(worker& w, const skill_plan& plan, double uniform);
// Whether the side to move, after playing the legal move m, can be mated at once.
bool allows_mate_in_one(position& pos, move m);

}  // namespace play
