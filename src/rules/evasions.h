// The moves out of check: king steps to safe squares, captures of a lone checker and interpositions
// on its line, each judged legal without making it (en passant aside).
#pragma once

#include "rules/position.h"

// Appends to the move stack exactly the legal moves of the side to move, which must be in check, in
// generation order.
void generate_evasions(position& pos);
