// Whether a move checks the enemy king, found without making it (castling and en passant aside).
#pragma once

#include "rules/position.h"
#include "rules/types.h"

// Whether the pseudo-legal move m of the side to move gives check, directly or by uncovering a line.
bool gives_check(position& pos, move m);
