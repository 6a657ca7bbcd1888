// Move generation: the pseudo-legal moves of the side to move, appended to the move stack.
#pragma once

#include "rules/position.h"
#include "rules/types.h"

// All pseudo-legal moves of the side to move, in generation order, with ordering scores of 0 (for
// perft and legality probes).
void generate_moves_unscored(position& pos);
// Whether m is among the pseudo-legal moves of the side to move (a stored move may be another
// position's); the move stack as before on return.
bool is_generated_here(position& pos, move m);
