// The one interface through which "go" runs either search: the classic search and the playing search
// each implement it, so that the go command takes one path whichever "Search" chose.
#pragma once

#include "front/uci_go_parse.h"
#include "front/uci_time.h"
#include "rules/types.h"

namespace uci_mode {

// What "go" asks of a search: the request, its plan, the root moves listed, and the options that
// bear on it.
struct go_search {
    go_request request;
    search_plan plan;
    root_move_list search_moves;
    int multipv;           // the lines to show
    int threads;           // the threads to search on
    double level;          // the strength to play at (the playing search's levels)
    int move_overhead_ms;  // kept back per move for the interface
};

// A move and the reply expected to it; NULL_MOVE for none.
struct answer {
    move best;
    move ponder;
};

class uci_searcher {
public:
    virtual ~uci_searcher() = default;
    // Searches the current position for `go`, of whose time `spent_ms` is used already; the best move
    // (NULL_MOVE when it was stopped before it found one) and the reply expected to it.
    virtual answer search(const go_search& go, int spent_ms) = 0;
    // After "ponderhit": the search that runs goes on under the time of `timed`, counted from now.
    virtual void start_timing(const go_search& timed) = 0;
    // Lays its table over the table memory again, after the memory changed.
    virtual void attach_table() = 0;
    // A new game: its table's entries and what it learnt forgotten.
    virtual void clear() = 0;
    // Says what it does not do of what the options ask for: `multipv` lines, a weaker level, `threads`.
    virtual void tell_what_it_ignores(int multipv, bool weakened, int threads) const = 0;
};

}  // namespace uci_mode
