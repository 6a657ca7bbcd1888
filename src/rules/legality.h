// The legality of generated moves without making them: the side to move's pinned pieces are found
// once per position, then each move is judged by table look-ups. The answers are makemove's.
#pragma once

#include "rules/position.h"
#include "rules/squaresets.h"
#include "rules/types.h"

// What the legality test of one position needs: the own king, whether it is in check, and the
// own pieces that stand alone between it and an enemy slider.
struct legality_test {
    int king;
    bool in_check;
    square_set pinned;
};

// The pieces of the side to move that stand alone between its king on k and an enemy slider.
square_set pinned_pieces(const position& pos, int k);
// Prepares the legality test of the current position.
legality_test prepare_legality_test(const position& pos);
// Whether makemove would accept the generated move m, leaving the position as making and taking it
// back would (the order of the piece lists included). Castling and en passant, and every move out
// of check, are made and taken back to find out.
bool is_legal(position& pos, const legality_test& test, move m);
