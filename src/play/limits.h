// What one search of the playing search may use: the limits the front end asks for, in one value.
#pragma once

#include <cstdint>

#include "rules/types.h"

namespace play {

constexpr int MAX_SEARCH_MOVES = 256;

struct search_limits {
    int depth = 0;             // deepest iteration; 0: none
    uint64_t nodes = 0;        // stop after this many nodes; 0: none
    int soft_ms = 0;           // no new iteration, and an end as soon as the move is clear, after this
    int hard_ms = 0;           // stop at once after this; 0 with soft_ms 0: no time limit
    int mate = 0;              // stop once a mate in this many moves is found; 0: none
    bool until_stopped = false;  // analysis or pondering: only the poll ends the search
    int search_move_count = 0;   // with moves listed, only they are searched at the root
    move search_moves[MAX_SEARCH_MOVES] = {};
};

}  // namespace play
