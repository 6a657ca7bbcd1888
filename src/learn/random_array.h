// Random arrays of the ten-file pieces for caparandom games, drawn the way Cute Chess draws them.
#pragma once

#include <cstddef>

#include "learn/random.h"

namespace learn {

// Writes into `fen` (room for `size` bytes) the start position of a random array: on the first
// rank the two bishops on squares of both colours, the queen and the archbishop too, the king
// somewhere between the two rooks, the other pieces anywhere; black mirrors white, and the castling
// rights name the rooks' files (Shredder-FEN).
void random_array_fen(random_source& random, char* fen, size_t size);

}  // namespace learn
