// The playing evaluation: material and piece-square values, mobility, king safety, pawn structure,
// piece placement and endgame scaling, each term a weight of play/eval_weights.h times a count from
// the position, written once for a side and applied to both by flipping the board. A trace of the
// counts gives the tuner the same evaluation as a linear function of the weights.
#pragma once

#include <cstdint>

#include "play/eval_params.h"
#include "rules/position.h"
#include "rules/squaresets.h"

namespace play {

// The counts of one position: for each weight, White's count less Black's; with the phase and the
// endgame scale they give the score for any weights.
struct eval_trace {
    int16_t coefficient[PARAM_COUNT];
    int phase;  // 0 (bare kings and pawns) .. MAX_PHASE
    int scale;  // endgame scale in 64ths
};

// A cached pawn structure: its score (White less Black) and the passed pawns of each side.
struct pawn_entry {
    uint64_t key;
    score_pair score;
    square_set passed[2];
};

constexpr int PAWN_CACHE_ENTRIES = 1 << 14;

// The pawn structures met so far, by the pawn key.
struct pawn_cache {
    pawn_entry entries[PAWN_CACHE_ENTRIES];
    void clear();
};

// The side to move's score of the current position.
int evaluate_position(const position& pos, pawn_cache& cache);
// The same score, with the counts of every term written to `trace` (the cache is not used).
int evaluate_with_trace(const position& pos, eval_trace& trace);
// White's score from White's blended total, the phase and the endgame scale: the formula the tuner
// also uses.
int blend(score_pair total, int phase, int scale);

}  // namespace play
