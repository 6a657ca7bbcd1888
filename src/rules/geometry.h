// Board geometry and the fixed move rules as constant tables: the mailbox, the directions of every
// piece kind, the lines between squares, and the castling rights' bits (rules/castling.h has the rules).
#pragma once

#include <array>
#include <cstdint>

#include "rules/types.h"

// ---------------------------------------------------------------- mailbox

constexpr int MAILBOX_SIZE = 144;
constexpr int MAILBOX_WIDTH = 12;
constexpr int LAST_FILE = FILES - 1;

// Row and column of each square.
inline constexpr std::array<int, SQUARES> square_row = [] {
    std::array<int, SQUARES> t{};
    for (int s = 0; s < SQUARES; ++s) t[s] = s / FILES;
    return t;
}();
inline constexpr std::array<int, SQUARES> square_col = [] {
    std::array<int, SQUARES> t{};
    for (int s = 0; s < SQUARES; ++s) t[s] = s % FILES;
    return t;
}();

// Square to mailbox index: two border rows above and below, one border column left and right.
inline constexpr std::array<int, SQUARES> mailbox80_to_144 = [] {
    std::array<int, SQUARES> t{};
    for (int s = 0; s < SQUARES; ++s) t[s] = (s / FILES + 2) * MAILBOX_WIDTH + s % FILES + 1;
    return t;
}();

// Mailbox index to square, -1 on the border.
inline constexpr std::array<int, MAILBOX_SIZE> mailbox144_to_80 = [] {
    std::array<int, MAILBOX_SIZE> t{};
    for (int m = 0; m < MAILBOX_SIZE; ++m) t[m] = -1;
    for (int s = 0; s < SQUARES; ++s) t[(s / FILES + 2) * MAILBOX_WIDTH + s % FILES + 1] = s;
    return t;
}();

// Step from square s by mailbox offset d; -1 when off the board.
constexpr int step_square(int s, int d) { return mailbox144_to_80[mailbox80_to_144[s] + d]; }

// ---------------------------------------------------------------- directions

// Mailbox steps along the four diagonals and the four lines.
constexpr int DIAGONAL_STEPS[4] = {-13, -11, 11, 13};
constexpr int LINE_STEPS[4] = {-12, -1, 1, 12};


// Direction tables by piece code; the archbishop and chancellor add the knight jumps separately.
constexpr int move_offsets[PIECE_KINDS][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {-25, -23, -14, -10, 10, 14, 23, 25},
    {-13, -11, 11, 13, 0, 0, 0, 0},
    {-12, -1, 1, 12, 0, 0, 0, 0},
    {-13, -11, 11, 13, 0, 0, 0, 0},
    {-12, -1, 1, 12, 0, 0, 0, 0},
    {-13, -12, -11, -1, 1, 11, 12, 13},
    {-13, -12, -11, -1, 1, 11, 12, 13},
};
constexpr int move_offset_count[PIECE_KINDS] = {0, 8, 4, 4, 4, 4, 8, 8};
constexpr bool is_slider[PIECE_KINDS] = {false, false, true, true, true, true, true, false};

// Piece kinds that attack along diagonals, along lines, and by knight jumps.
constexpr bool moves_diagonally(int p) { return p == BISHOP || p == ARCHBISHOP || p == QUEEN; }
constexpr bool moves_along_lines(int p) { return p == ROOK || p == CHANCELLOR || p == QUEEN; }
constexpr bool jumps_like_knight(int p) { return p == KNIGHT || p == ARCHBISHOP || p == CHANCELLOR; }

// Mailbox step from the first square towards the second when they share a line or diagonal, else 0.
inline constexpr std::array<std::array<int8_t, SQUARES>, SQUARES> ray_step = [] {
    std::array<std::array<int8_t, SQUARES>, SQUARES> t{};
    for (int a = 0; a < SQUARES; ++a) {
        for (int b = 0; b < SQUARES; ++b) {
            const int dr = b / FILES - a / FILES;
            const int dc = b % FILES - a % FILES;
            if (a == b) continue;
            const int sr = (dr > 0) - (dr < 0);
            const int sc = (dc > 0) - (dc < 0);
            if (dr == 0 || dc == 0 || dr == dc || dr == -dc) t[a][b] = static_cast<int8_t>(sr * MAILBOX_WIDTH + sc);
        }
    }
    return t;
}();

// ---------------------------------------------------------------- pawns

constexpr int LIGHT_PAWN_START_MIN = 60;  // row 6 (rank 2)
constexpr int DARK_PAWN_START_MAX = 20;   // row 1 (rank 7)
constexpr int LIGHT_EP_ROW = 2;           // the square a DARK pawn skipped, captured by LIGHT
constexpr int DARK_EP_ROW = 5;

// ---------------------------------------------------------------- castling

// Castling-right bits.
constexpr int CASTLE_LIGHT_KING = 1;
constexpr int CASTLE_LIGHT_QUEEN = 2;
constexpr int CASTLE_DARK_KING = 4;
constexpr int CASTLE_DARK_QUEEN = 8;

// Named squares of the corners and the first ranks.
constexpr int SQ_A8 = 0, SQ_B8 = 1, SQ_C8 = 2, SQ_D8 = 3, SQ_E8 = 4, SQ_F8 = 5, SQ_G8 = 6, SQ_H8 = 7, SQ_I8 = 8,
              SQ_J8 = 9;
constexpr int SQ_A1 = 70, SQ_B1 = 71, SQ_C1 = 72, SQ_D1 = 73, SQ_E1 = 74, SQ_F1 = 75, SQ_G1 = 76, SQ_H1 = 77,
              SQ_I1 = 78, SQ_J1 = 79;
