// The learnt evaluation and the network as evaluators a worker is handed.
#include "play/evaluation.h"

#include "play/evaluate.h"
#include "play/network_kernels.h"
#include "play/network_store.h"
#include "rules/position.h"

namespace play {

namespace {

// The learnt evaluation with the worker's pawn cache.
int learnt_score(worker& w) { return evaluate_position(w.pos, w.pawns); }

// The network's score from the line's accumulators; the learnt one when the search has no network.
int network_score(worker& w) { return w.network != nullptr ? w.accumulators.evaluate(w.pos.side) : learnt_score(w); }

}  // namespace

const evaluator LEARNT_EVALUATION{"learnt", learnt_score};
const evaluator NETWORK_EVALUATION{"network", network_score};

// The network with where it came from and the kernels in use, when the worker evaluates with it and
// there is one; else the evaluator's own name.
std::string evaluation_description(const worker& w) {
    if (w.evaluation != &NETWORK_EVALUATION) return w.evaluation->name;
    if (network_in_use() == nullptr) return LEARNT_EVALUATION.name;
    return "network (" + network_origin() + ", " + chosen_kernels().name + " kernels)";
}

}  // namespace play
