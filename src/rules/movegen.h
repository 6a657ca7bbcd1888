// Move generation: the pseudo-legal moves of the side to move, appended to the move stack.
#pragma once

// All pseudo-legal moves of the side to move, in generation order, with ordering scores of 0 (for
// perft and legality probes).
void generate_moves_unscored();
