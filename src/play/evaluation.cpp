// The choice between the two evaluations.
#include "play/evaluation.h"

#include <algorithm>

#include "classic/eval.h"
#include "classic/hash.h"
#include "play/evaluate.h"
#include "play/network_kernels.h"
#include "play/network_store.h"
#include "rules/position.h"

namespace play {

// The network's score from the line's accumulators, the fixed evaluation, or the learnt one with the
// worker's pawn cache.
int static_evaluation(worker& w) {
    if (w.network != nullptr) return w.accumulators.evaluate(side);
    if (w.evaluation == evaluation_kind::classic)
        return std::clamp(evaluate(-INFINITE_SCORE, INFINITE_SCORE), -SCORE_EVAL_BOUND, SCORE_EVAL_BOUND);
    return evaluate_position(w.pawns);
}

// The network with where it came from and the kernels in use, when the worker asks for it and there
// is one; else the evaluation it falls back to.
std::string evaluation_description(const worker& w) {
    if (w.evaluation == evaluation_kind::classic) return "classic";
    if (w.evaluation == evaluation_kind::network && network_in_use() != nullptr)
        return "network (" + network_origin() + ", " + chosen_kernels().name + " kernels)";
    return "learnt";
}

// The fixed evaluation's tables, made once.
void prepare_evaluations() {
    if (pawnhashtable != nullptr) return;
    set_hash_masks();
    alloc_hash_tables();
    compute_full_piece_material();
}

}  // namespace play
