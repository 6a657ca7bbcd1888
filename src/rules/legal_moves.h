// The legal moves of the side to move, found by the legality test without making them where it can
// judge (rules/legality.h). Each routine leaves the position, the order of its piece lists included,
// as making and taking back every generated move it looked at would: the same as the make-and-take-back
// loops it serves for, so that no search that follows generates its moves in another order.
#pragma once

#include "rules/position.h"
#include "rules/types.h"

// Up to `most` legal moves of the side to move in generation order, written to `out` unless it is
// null; returns how many. Looks at no generated move after the `most`th legal one.
int find_legal_moves(position& pos, move* out, int most);
// Every legal move into `out`, which has room for MAX_POSITION_MOVES; returns how many.
int legal_moves(position& pos, move* out);
// The number of legal moves of the side to move.
int count_legal_moves(position& pos);
// Whether the side to move has a legal move.
bool has_legal_move(position& pos);
// The first legal move in generation order, or NULL_MOVE when there is none.
move first_legal_move(position& pos);
