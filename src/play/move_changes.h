// What a move changed on the board, as pieces taken off and put on squares: the network's
// accumulators follow a move by these alone.
#pragma once

#include <cstdint>

#include "rules/position.h"

namespace play {

// A piece of `colour` and `kind` on `square`.
struct piece_change {
    int8_t square;
    int8_t colour;
    int8_t kind;
};

// A move takes off at most two pieces (the mover and a capture, or the king and the castling rook)
// and puts on at most two (the mover, or the promotion, and the castling rook).
constexpr int MAX_PIECE_CHANGES = 2;

struct move_changes {
    piece_change removed[MAX_PIECE_CHANGES];
    piece_change added[MAX_PIECE_CHANGES];
    int removed_count;
    int added_count;
};

// The changes of the move just made, read from the board after it and the move's record: from- and
// to-square, captured piece, promotion, castling rook and the pawn taken en passant.
move_changes last_move_changes(const position& pos);

}  // namespace play
