// Time management of the UCI mode: how long one search may run, from what "go" says.
#pragma once

// What a "go" command asks for; a field not given keeps its "not given" value.
struct go_request {
    int time_ms[2] = {-1, -1};  // wtime, btime
    int increment_ms[2] = {0, 0};
    int moves_to_go = 0;
    int depth = 0;
    int nodes = 0;
    int move_time_ms = -1;
    bool infinite = false;
    bool ponder = false;
};

// The limits of one search: hard time, the time after which no iteration starts (0: none),
// depth and nodes (0: none); `analysis` when only "stop" ends it.
struct search_plan {
    int hard_ms;
    int soft_ms;
    int depth;
    int nodes;
    bool analysis;
};

// Plans the search of the side to move `side` from the request and the interface's overhead per move.
search_plan plan_search(const go_request& request, int side, int overhead_ms);
