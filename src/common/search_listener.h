// The one way out of either search: what it reports while it runs, and the poll that may stop it.
// The front ends implement it (the console table, the xboard thinking lines, UCI info lines); the
// searches never print.
#pragma once

#include <cstdint>

#include "rules/types.h"

// What a reported score is: the search's value, or a bound an aspiration window gave.
enum class score_bound { exact, lower, upper };

// One line of a search: a finished iteration, a new best root move, or a window's failure.
struct search_report {
    int depth;
    int sel_depth;        // the deepest ply reached (the depth when the search does not count it)
    int multipv;          // 1 for the best line
    int score;            // the search's own score, in centipawns apart from mates
    int mate_moves;       // 0, or mate in this many moves (negative: the side to move is mated)
    score_bound kind;
    uint64_t nodes;
    int time_ms;
    int hashfull;         // per mille of the table written by this search
    const move* pv;
    int pv_length;
};

class search_listener {
public:
    virtual ~search_listener() = default;
    // A search begins.
    virtual void search_started() {}
    // An iteration finished, or its window failed (kind is then a bound).
    virtual void iteration(const search_report& report) = 0;
    // A new best root move inside an iteration.
    virtual void best_move_changed(const search_report&) {}
    // The root move being searched, numbered from 1.
    virtual void current_move(int, move, int) {}
    // Asked at every time check: true when the search must stop now.
    virtual bool poll() { return false; }
};
