// The accumulators of the search's line, one per ply: the root's made from the board, each later one
// from the one before and its move's changes, computed only when the position is evaluated.
#pragma once

#include "play/accumulator.h"
#include "play/score.h"

namespace play {

// The root, every ply of the deepest line, and the plies of the quiescence search beyond.
constexpr int ACCUMULATOR_PLIES = MAX_SEARCH_DEPTH + 8;

class accumulator_stack {
public:
    // Starts a line at the current position with network `w` and kernels `k`.
    void reset(const position& pos, const network_weights& w, const network_kernels& k);
    // Writes every entry once (the root's from the board), so that no page is first met in a search.
    void touch(const position& pos, const network_weights& w, const network_kernels& k);
    // After a move was made: one ply further, its changes noted.
    void push_move(const position& pos);
    // After a pass: one ply further with nothing changed.
    void push_null();
    // After the move or pass was taken back.
    void pop() { --top_; }
    // The accumulator of the current position, brought up to date.
    const accumulator& current();
    // The side to move's score of the current position.
    int evaluate(int side_to_move);

private:
    struct entry {
        accumulator values;
        move_changes changes;
        bool computed;
    };
    entry entries_[ACCUMULATOR_PLIES];
    int top_ = 0;
    const network_weights* weights_ = nullptr;
    const network_kernels* kernels_ = nullptr;
};

}  // namespace play
