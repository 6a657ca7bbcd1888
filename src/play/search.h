// The playing search: iterative deepening with aspiration windows over a fail-soft principal-variation
// search with null move, pruning and reductions near the leaves, and a quiescence search.
#pragma once

#include "common/search_limits.h"
#include "common/search_listener.h"
#include "play/table.h"
#include "play/worker.h"

namespace play {

// What a search ended with.
struct search_result {
    move best;      // NULL_MOVE when the side to move has no legal move
    move ponder;    // the expected reply, NULL_MOVE when the line has none
    int score;
    int depth;      // the deepest finished iteration
};

// Searches the position `root` within `limits`, reporting to `listener`, with `table` as the
// transposition table. The worker searches a copy of its own, left at the root on return; `root`
// is never touched, so that several workers search it at once.
search_result run_search(worker& w, const position& root, transposition_table& table, const search_limits& limits,
                         search_listener& listener);

// Brings the worker's position and its room for moves into memory, so that the first search takes
// no page faults on them (the position is set by each search).
void touch_worker(worker& w);
// Forgets what the ordering statistics learnt and the cached pawn structures (a new game).
void clear_worker(worker& w);

}  // namespace play
