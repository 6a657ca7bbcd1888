// The fixed evaluation handed to the playing search.
#include "learn/classic_evaluation.h"

#include <algorithm>

#include "classic/eval.h"
#include "classic/hash.h"
#include "play/score.h"

namespace learn {

namespace {

// The fixed evaluation's score, clamped to what a static score of the playing search may be.
int classic_score(play::worker&) {
    return std::clamp(evaluate(-INFINITE_SCORE, INFINITE_SCORE), -play::SCORE_EVAL_BOUND, play::SCORE_EVAL_BOUND);
}

}  // namespace

const play::evaluator CLASSIC_EVALUATION{"classic", classic_score};

// The fixed evaluation's tables, made once.
void prepare_classic_evaluation() {
    if (pawnhashtable != nullptr) return;
    set_hash_masks();
    alloc_hash_tables();
    compute_full_piece_material();
}

}  // namespace learn
