// The static evaluation a playing search is handed: a routine that scores the process's position for
// the side to move, and the name it is reported by. The search knows no evaluation but this one.
#pragma once

namespace play {

struct worker;

struct evaluator {
    const char* name;         // as the UCI "eval" command reports it
    int (*score)(worker& w);  // the side to move's score, within the eval bounds; the worker lends its caches
};

// The playing search's own learnt evaluation, the one a worker starts with.
extern const evaluator LEARNT_EVALUATION;

}  // namespace play
