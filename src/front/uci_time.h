// Time management of the UCI mode: how long one search may run, from what "go" says.
#pragma once

#include <optional>

// What a "go" command asks for; a field stays empty when "go" does not name it, apart from every
// value an interface can send (a clock of -1 is a clock of -1).
struct go_request {
    std::optional<int> time_ms[2];  // wtime, btime
    std::optional<int> increment_ms[2];  // winc, binc
    std::optional<int> moves_to_go;
    std::optional<int> depth;
    std::optional<long long> nodes;
    std::optional<int> mate;  // mate in this many moves
    std::optional<int> move_time_ms;
    bool infinite = false;
    bool ponder = false;
};

// The depth of the shortest search that still returns a legal move.
constexpr int SHORTEST_SEARCH_DEPTH = 1;

// The limits of one search: hard time, the time after which no iteration starts (0: none), the
// depth, and the nodes (empty: no limit); `analysis` when only "stop" ends it.
struct search_plan {
    int hard_ms;
    int soft_ms;
    int depth;
    std::optional<long long> nodes;
    bool analysis;
};

// Plans the search of the side to move `side` from the request and the interface's overhead per move.
// Only "infinite", "ponder" or a "go" without any limit wait for "stop". Any clock word (a clock, an
// increment, "movestogo") makes a timed search: a missing own clock counts as 0 plus the own increment,
// and a clock at or below zero gives the shortest search, one ply. A depth or node count below 1
// counts as 1, a move time below 1 ms as 1 ms, and "mate N" searches 2N - 1 plies.
search_plan plan_search(const go_request& request, int side, int overhead_ms);
