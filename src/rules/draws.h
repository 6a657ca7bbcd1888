// The draw rules read from the game record: repetition of a position and the fifty-move limit.
#pragma once

#include "rules/position.h"

// Plies without a capture or pawn move after which the game is drawn.
constexpr int FIFTY_MOVE_LIMIT = 100;
// Earlier occurrences of a position that make it a draw by repetition.
constexpr int REPETITION_DRAW_COUNT = 3;

// Earlier occurrences of the current position since the last capture or pawn move.
int count_repetitions(const position& pos);
