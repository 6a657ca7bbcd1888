// What one search may use, in one value made by the front end: depth, nodes, the soft and hard time
// budgets, a mate to find, analysis until stopped, the root moves to search and the lines to find.
#pragma once

#include <cstdint>

#include "rules/types.h"

constexpr int MAX_SEARCH_MOVES = 256;

struct search_limits {
    int depth = 0;               // deepest iteration; 0: none
    uint64_t nodes = 0;          // stop after this many nodes; 0: none
    uint64_t soft_nodes = 0;     // no new iteration after this many nodes; 0: none
    int soft_ms = 0;             // no new iteration after this; 0: none
    int hard_ms = 0;             // stop at once after this; 0: none
    int mate = 0;                // stop once a mate in this many moves is found; 0: none
    bool until_stopped = false;  // analysis or pondering: only the poll ends the search
    int multipv = 1;             // the best lines found at each depth, each with its own score
    int search_move_count = 0;   // with moves listed, only they are searched at the root
    move search_moves[MAX_SEARCH_MOVES] = {};
};
