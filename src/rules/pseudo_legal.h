// Whether a move value from elsewhere (a hash table entry, a killer slot) is one that move generation
// produces in the current position, found without generating: a search can then try such a move first
// and generate the others only when it does not cut off.
#pragma once

#include "rules/position.h"
#include "rules/types.h"

// Whether m, exactly as encoded (squares, promotion piece and flag bits), is among the pseudo-legal
// moves the generator gives for the side to move here.
bool is_pseudo_legal(const position& pos, move m);
