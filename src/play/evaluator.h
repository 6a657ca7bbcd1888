// The static evaluation a playing search is handed: a routine that scores the process's position for
// the side to move, and the name it is reported by. The search knows no evaluation but this one.
#pragma once

namespace play {

struct worker;

struct evaluator {
    const char* name;         // as the UCI "eval" command reports it
    int (*score)(worker& w);  // the side to move's score, within the eval bounds; the worker lends its caches
};

// The playing search's own hand-made evaluation, with weights learnt from its games.
extern const evaluator LEARNT_EVALUATION;
// The network in use (the built-in one or a loaded file), the one a worker starts with; the
// hand-made evaluation where there is no network.
extern const evaluator NETWORK_EVALUATION;

}  // namespace play
