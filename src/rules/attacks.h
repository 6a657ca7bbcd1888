// Attack detection: whether a square is attacked, whether a side is in check, and whether vacating
// a square opens a line onto the king.
#pragma once

#include "rules/position.h"
#include "rules/squaresets.h"

int is_attacked(const position& pos, int square, int by_side);
// Whether any piece of by_side attacks `square` when only the squares `pieces` block the lines
// (the attacking pieces themselves are those on the board).
int is_attacked_among(const position& pos, int square, int by_side, square_set pieces);
int side_in_check(const position& pos, int s);
// Whether the side to move is in check now, computed once per position.
bool side_to_move_in_check(const position& pos);
// Whether vacating `from` opens a line from king square k to a slider of by_side.
bool discovers_attack(const position& pos, int k, int from, int by_side);
