// The static score the playing search uses: that of the evaluator its worker was handed.
#pragma once

#include "play/worker.h"

namespace play {

// The side to move's static score by the worker's evaluator.
inline int static_evaluation(worker& w) { return w.evaluation->score(w); }

}  // namespace play
