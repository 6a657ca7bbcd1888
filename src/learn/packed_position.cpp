// Packing a board into the trainer's record and reading the inputs back out of it.
#include "learn/packed_position.h"

#include <cstring>

namespace learn {

// Square order, one half-byte per piece.
bool pack_board(const int* colour, const int* kind, int side_to_move, int score, packed_result result,
                packed_position& out) {
    std::memset(&out, 0, sizeof out);
    int count = 0;
    for (int s = 0; s < SQUARES; ++s) {
        if (colour[s] == EMPTY) continue;
        if (count == PACKED_PIECES) return false;
        out.occupancy[s / 8] = static_cast<uint8_t>(out.occupancy[s / 8] | (1u << (s % 8)));
        const unsigned code = static_cast<unsigned>(colour[s] * PIECE_KINDS + kind[s]);
        out.pieces[count / 2] = static_cast<uint8_t>(out.pieces[count / 2] | (code << (4 * (count % 2))));
        ++count;
    }
    out.score = static_cast<int16_t>(score < INT16_MIN ? INT16_MIN : score > INT16_MAX ? INT16_MAX : score);
    out.side = static_cast<uint8_t>(side_to_move);
    out.result = result;
    return true;
}

// Counts the occupied squares and looks at every field that has a limit.
bool packed_position_valid(const packed_position& p) {
    int count = 0;
    for (int s = 0; s < SQUARES; ++s) count += (p.occupancy[s / 8] >> (s % 8)) & 1;
    if (count > PACKED_PIECES || p.side > DARK || p.result > PACKED_WIN) return false;
    if (SQUARES % 8 != 0 && (p.occupancy[OCCUPANCY_BYTES - 1] >> (SQUARES % 8)) != 0) return false;
    for (int i = count; i < PACKED_PIECES; ++i)
        if ((p.pieces[i / 2] >> (4 * (i % 2))) & 0xf) return false;
    return true;
}

// Walks the occupied squares in order, pairing each with its half-byte.
int view_features(const packed_position& p, int view, int out[PACKED_PIECES]) {
    int count = 0;
    for (int s = 0; s < SQUARES; ++s) {
        if (!(p.occupancy[s / 8] & (1u << (s % 8)))) continue;
        const int code = (p.pieces[count / 2] >> (4 * (count % 2))) & 0xf;
        out[count] = play::feature_index(view, s, code / PIECE_KINDS, code % PIECE_KINDS);
        ++count;
    }
    return count;
}

}  // namespace learn
