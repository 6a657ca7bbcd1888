// Scores of the playing search: centipawns from the side to move's view, mate scores counted in plies
// from the root, and the bounds a stored or reported score can carry.
#pragma once

#include <cstdint>

namespace play {

constexpr int SCORE_INFINITE = 32000;
constexpr int SCORE_MATE = 31000;
constexpr int SCORE_DRAW = 0;
// The deepest line the search follows; mate scores within this many plies of SCORE_MATE are mates.
constexpr int MAX_SEARCH_DEPTH = 120;
constexpr int SCORE_MATE_BOUND = SCORE_MATE - 2 * MAX_SEARCH_DEPTH;
// No static score reaches this: the evaluation is clamped below it.
constexpr int SCORE_EVAL_BOUND = SCORE_MATE_BOUND - 1;
// "No score": a static evaluation not computed (in check), an empty table entry.
constexpr int SCORE_NONE = SCORE_INFINITE + 1;

enum class bound : uint8_t { none = 0, upper = 1, lower = 2, exact = 3 };

// The score of delivering mate `ply` plies from the root, and of being mated there.
constexpr int mate_in(int ply) { return SCORE_MATE - ply; }
constexpr int mated_in(int ply) { return -SCORE_MATE + ply; }

// Whether a score is a mate for either side.
constexpr bool is_mate_score(int score) { return score >= SCORE_MATE_BOUND || score <= -SCORE_MATE_BOUND; }

// A score as the table keeps it: mates counted from the node rather than from the root, so that the
// entry holds wherever in a tree the node is reached.
constexpr int score_to_table(int score, int ply) {
    return score >= SCORE_MATE_BOUND ? score + ply : score <= -SCORE_MATE_BOUND ? score - ply : score;
}

// A stored score read back at `ply` plies from the root.
constexpr int score_from_table(int score, int ply) {
    return score >= SCORE_MATE_BOUND ? score - ply : score <= -SCORE_MATE_BOUND ? score + ply : score;
}

// Mate in moves, as UCI counts it: positive when the side to move mates, negative when it is mated.
constexpr int mate_in_moves(int score) {
    return score > 0 ? (SCORE_MATE - score + 1) / 2 : -(SCORE_MATE + score) / 2;
}

}  // namespace play
