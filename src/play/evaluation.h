// The static score the playing search uses: its own evaluation, or the fixed one of the console and
// xboard modes (over the full window, so that no lazy cut-off makes a score depend on the bounds),
// clamped below the mate scores.
#pragma once

#include <string>

#include "play/worker.h"

namespace play {

// The side to move's static score by the worker's evaluation.
int static_evaluation(worker& w);
// What the worker's searches evaluate with, in words: "network (ORIGIN, KERNELS kernels)", "learnt"
// or "classic".
std::string evaluation_description(const worker& w);
// Makes both evaluations usable in a process that did not start the console: the fixed one's pawn
// table and full material. Does nothing when they are ready.
void prepare_evaluations();

}  // namespace play
