// Move generation: the pseudo-legal moves of the side to move, appended to the move stack.
#pragma once

// All pseudo-legal moves of the side to move, scored for ordering.
void generate_moves();
// The same moves in the same order, without ordering scores, for perft and legality probes.
void generate_moves_unscored();
// Captures, en passant and promotions of the side to move, scored for ordering.
void generate_captures();
