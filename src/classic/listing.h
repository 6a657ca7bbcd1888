// The move listings: every legal move (or capture) with its quiescence and exchange values.
#pragma once

// Prints every legal move, or only the captures, numbered, with both values.
void list_moves(int captures_only);
