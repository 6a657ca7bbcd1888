// Shared encodings of squares, sides, pieces, moves and scores.
#pragma once

#include <cstdint>

// Board geometry: 10 files (a..j) by 8 ranks; square = row * 10 + column, row 0 = rank 8.
constexpr int FILES = 10;
constexpr int RANKS = 8;
constexpr int SQUARES = FILES * RANKS;
constexpr int NO_SQUARE = -1;

// Sides.
constexpr int LIGHT = 0;
constexpr int DARK = 1;

// Piece codes; EMPTY marks an empty square in color[] and piece[].
constexpr int PAWN = 0;
constexpr int KNIGHT = 1;
constexpr int BISHOP = 2;
constexpr int ROOK = 3;
constexpr int ARCHBISHOP = 4;
constexpr int CHANCELLOR = 5;
constexpr int QUEEN = 6;
constexpr int KING = 7;
constexpr int EMPTY = 8;
constexpr int PIECE_KINDS = 8;

constexpr int piece_value[PIECE_KINDS] = {100, 250, 300, 475, 650, 825, 875, 9999};
constexpr char piece_letters[] = "PNBRACQK";

// Move flag bits, stored in the highest byte of a move.
constexpr int MOVE_CAPTURE = 1;
constexpr int MOVE_CASTLE = 2;
constexpr int MOVE_EP = 4;
constexpr int MOVE_PAWN2 = 8;
constexpr int MOVE_PAWN = 16;
constexpr int MOVE_PROMOTE = 32;

// A move: four signed bytes from the lowest, from / to / promote / bits; 0 is a pass.
using move = int32_t;
constexpr move NULL_MOVE = 0;

// Packs the four move fields into one value.
constexpr move make_move_value(int from, int to, int promote, int bits) {
    return static_cast<move>(static_cast<uint32_t>(from & 0xff) | (static_cast<uint32_t>(to & 0xff) << 8) |
                             (static_cast<uint32_t>(promote & 0xff) << 16) |
                             (static_cast<uint32_t>(bits & 0xff) << 24));
}

// Field accessors of a move value (each byte is signed).
constexpr int move_from(move m) { return static_cast<int8_t>(m & 0xff); }
constexpr int move_to(move m) { return static_cast<int8_t>((m >> 8) & 0xff); }
constexpr int move_promote(move m) { return static_cast<int8_t>((m >> 16) & 0xff); }
constexpr int move_bits(move m) { return static_cast<int8_t>((m >> 24) & 0xff); }

// A generated move with its ordering score.
struct move_entry {
    move m;
    int32_t score;
};

// Scores: centipawns from the side to move's view.
constexpr int INFINITE_SCORE = 10000;
constexpr int MATE_SCORE = 10000;
constexpr int MATE_BOUND = 9000;
