// The moves and passes of the search's line: made on the board and, when the search evaluates with
// the network, followed by its accumulators, so that the rules know nothing of the network.
#pragma once

#include "play/worker.h"
#include "rules/makemove.h"

namespace play {

// Picks the network for this search (none unless the worker asks for it and one is in use) and
// makes the root's accumulators from the board.
void start_line(worker& w);

// Reads the network the worker will evaluate with and touches its accumulators' memory, so that a
// search that follows starts at full speed (called before any clock runs).
void prepare_line(worker& w);

// Makes a legal move of the line.
inline void play_move(worker& w, move m) {
    makemove(w.pos, m);
    if (w.network != nullptr) w.accumulators.push_move(w.pos);
}

// Takes the line's last move back.
inline void take_back(worker& w) {
    takeback(w.pos);
    if (w.network != nullptr) w.accumulators.pop();
}

// Passes the turn on the line.
inline void pass_on_line(worker& w) {
    make_null_move(w.pos);
    if (w.network != nullptr) w.accumulators.push_null();
}

// Takes the line's pass back.
inline void take_back_pass(worker& w) {
    unmake_null_move(w.pos);
    if (w.network != nullptr) w.accumulators.pop();
}

}  // namespace play
