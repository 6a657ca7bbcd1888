// The trainer's compact record of one labelled position: which squares hold a piece, the pieces in
// square order as four-bit codes, the side to move, and the labels from the side to move's view.
#pragma once

#include <cstdint>

#include "play/network_features.h"
#include "rules/types.h"

namespace learn {

// Games start with 40 pieces and never gain one: a record has room for that many.
constexpr int PACKED_PIECES = 40;
constexpr int OCCUPANCY_BYTES = (SQUARES + 7) / 8;

// The game's result from the side to move's view.
enum packed_result : uint8_t { PACKED_LOSS = 0, PACKED_DRAW = 1, PACKED_WIN = 2 };

struct packed_position {
    uint8_t occupancy[OCCUPANCY_BYTES];  // bit s % 8 of byte s / 8 for square s
    uint8_t pieces[PACKED_PIECES / 2];   // colour * PIECE_KINDS + kind, low half-byte first
    int16_t score;                       // the search's score, centipawns, side to move's view
    uint8_t side;                        // LIGHT or DARK
    uint8_t result;                      // a packed_result
};
static_assert(sizeof(packed_position) == 34, "the record is stored as it is in memory");

// Packs the board `colour`/`kind` (EMPTY on empty squares) with its labels; false when it holds more
// pieces than a record has room for.
bool pack_board(const int* colour, const int* kind, int side_to_move, int score, packed_result result,
                packed_position& out);

// Whether a record read from a file is one pack_board could have written: no more pieces than it
// has room for, nothing set beyond them, a side and a result.
bool packed_position_valid(const packed_position& p);

// The inputs of side `view`'s half for the position's pieces, written to `out`; returns their count.
int view_features(const packed_position& p, int view, int out[PACKED_PIECES]);

// The result as the side to move's share of the point: 0, 0.5 or 1.
inline float result_share(const packed_position& p) { return 0.5f * static_cast<float>(p.result); }

}  // namespace learn
