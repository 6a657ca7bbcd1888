// The fixed evaluation of the console and xboard modes as an evaluator for the playing search, so that
// self-play can generate data scored by it (keldra-datagen --eval classic).
#pragma once

#include "play/evaluator.h"

namespace learn {

// The fixed evaluation over the full window (no lazy cut-off makes a score depend on the bounds),
// clamped below the playing search's mate scores.
extern const play::evaluator CLASSIC_EVALUATION;

// Makes the fixed evaluation usable in a process that did not start the console: its pawn table and
// full material. Does nothing when they are ready.
void prepare_classic_evaluation();

}  // namespace learn
