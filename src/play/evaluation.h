// The static score the playing search uses: for now the fixed evaluation over the full window, so that
// no lazy cut-off makes a score depend on the search's bounds; clamped below the mate scores.
#pragma once

#include "classic/eval.h"
#include "play/score.h"

namespace play {

// The side to move's static score.
inline int static_evaluation() {
    const int v = evaluate(-INFINITE_SCORE, INFINITE_SCORE);
    return v > SCORE_EVAL_BOUND ? SCORE_EVAL_BOUND : v < -SCORE_EVAL_BOUND ? -SCORE_EVAL_BOUND : v;
}

}  // namespace play
