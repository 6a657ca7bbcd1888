// The static score the playing search uses: that of the evaluator its worker was handed.
#pragma once

#include <string>

#include "play/worker.h"

namespace play {

// The side to move's static score by the worker's evaluator.
inline int static_evaluation(worker& w) { return w.evaluation->score(w); }

// What the worker's searches evaluate with, in words: "network (ORIGIN, KERNELS kernels)", or the
// evaluator's name ("learnt" also for the network evaluator when there is no network).
std::string evaluation_description(const worker& w);

}  // namespace play
