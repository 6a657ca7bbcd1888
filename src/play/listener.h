// The only way out of the playing search: its reports as they happen, and the poll that tells it to
// stop. The front end implements it; the search never prints.
#pragma once

#include <cstdint>

#include "play/score.h"
#include "rules/types.h"

namespace play {

// A finished iteration (or an aspiration failure within one) for one principal variation.
struct iteration_report {
    int depth;
    int sel_depth;
    int multipv;        // 1 for the best line
    int score;          // play::score scale, mates counted from the root
    play::bound kind;   // exact, or the bound an aspiration failure gave
    uint64_t nodes;
    int time_ms;
    int hashfull;
    const move* pv;
    int pv_length;
};

class search_listener {
public:
    virtual ~search_listener() = default;
    // An iteration finished, or its window failed (kind is then a bound).
    virtual void iteration(const iteration_report& report) = 0;
    // The root move being searched, numbered from 1.
    virtual void current_move(int depth, move m, int number) = 0;
    // Asked every few thousand nodes: true when the search must stop now.
    virtual bool poll() = 0;
};

}  // namespace play
