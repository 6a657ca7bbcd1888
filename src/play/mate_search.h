// A mate search for "go mate N": full width, without the pruning of the playing search, so that a
// mate in N moves is found whenever there is one. It proves mates in 1, 2, ... N moves in turn, each
// within exactly the 2k - 1 plies it takes, and ends at the first it finds.
#pragma once

#include <cstdint>

#include "common/search_limits.h"
#include "common/search_listener.h"
#include "play/score.h"
#include "rules/position.h"
#include "rules/types.h"

namespace play {

// The longest mate searched for: its line fits the reports' lines.
constexpr int MAX_MATE_MOVES = (MAX_SEARCH_DEPTH + 1) / 2;

struct mate_search_result {
    bool found;    // a mate in `moves` moves or fewer
    int moves;     // the mate's length in moves
    move line[2 * MAX_MATE_MOVES];
    int line_length;
    uint64_t nodes;
    int depth;     // the plies searched in full without finding a mate
};

// Looks for the shortest mate the side to move can force in at most `moves` moves (the root moves
// those of the limits' list, when it has one), under the limits' time and node bounds and the
// listener's poll; a mate found is reported to the listener as a finished iteration.
mate_search_result find_mate(position& pos, int moves, const search_limits& limits, search_listener& listener);

}  // namespace play
