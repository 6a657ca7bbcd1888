// The choice between the two evaluations.
#include "play/evaluation.h"

#include <algorithm>

#include "classic/eval.h"
#include "classic/hash.h"
#include "play/evaluate.h"

namespace play {

// The learnt evaluation with the worker's pawn cache, or the fixed one.
int static_evaluation(worker& w) {
    if (w.evaluation == evaluation_kind::learned) return evaluate_position(w.pawns);
    return std::clamp(evaluate(-INFINITE_SCORE, INFINITE_SCORE), -SCORE_EVAL_BOUND, SCORE_EVAL_BOUND);
}

// The fixed evaluation's tables, made once.
void prepare_evaluations() {
    if (pawnhashtable != nullptr) return;
    set_hash_masks();
    alloc_hash_tables();
    compute_full_piece_material();
}

}  // namespace play
