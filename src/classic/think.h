// The think driver: the computer's move from the book or by iterative deepening under the time control.
#pragma once

#include "rules/types.h"

// Chooses a move for the side to move, from the book or by searching, and leaves it in pv[0][0] (0: none).
void think();
// Iterative deepening from the current position; the move found is left in pv[0][0] (0: none).
void think_by_search();
// Plays the move think chose; returns it, 0 when there is none.
move play_chosen_move();
