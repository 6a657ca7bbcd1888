// The learnt evaluation as an evaluator a worker is handed.
#include "play/evaluation.h"

#include "play/evaluate.h"

namespace play {

namespace {

// The learnt evaluation with the worker's pawn cache.
int learnt_score(worker& w) { return evaluate_position(w.pawns); }

}  // namespace

const evaluator LEARNT_EVALUATION{"learnt", learnt_score};

}  // namespace play
