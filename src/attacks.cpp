// Attack detection over the mailbox, with the in-check answer remembered per position.
#include "attacks.h"

#include <cstring>

#include "position.h"

namespace {

// Whether the side to move at each game_ply was in check, for the position with the recorded serial.
uint64_t check_known_serial[GAME_HISTORY_SIZE];
bool check_known_value[GAME_HISTORY_SIZE];

}  // namespace

// Whether any piece of by_side attacks `square`.
int is_attacked(int square, int by_side) {
    const int col = square_col[square];
    if (by_side == LIGHT) {
        if (square_row[square] != RANKS - 1) {
            if (col != 0 && is_piece(square + 9, LIGHT, PAWN)) return 1;
            if (col != LAST_FILE && is_piece(square + 11, LIGHT, PAWN)) return 1;
        }
    } else if (square_row[square] != 0) {
        if (col != 0 && is_piece(square - 11, DARK, PAWN)) return 1;
        if (col != LAST_FILE && is_piece(square - 9, DARK, PAWN)) return 1;
    }
    const int origin = mailbox80_to_144[square];
    for (int d : move_offsets[KNIGHT]) {
        const int s = mailbox144_to_80[origin + d];
        if (s >= 0 && color[s] == by_side && jumps_like_knight(piece[s])) return 1;
    }
    for (int d : DIAGONAL_STEPS) {
        const int s = first_occupied_from(square, d);
        if (s >= 0 && color[s] == by_side && moves_diagonally(piece[s])) return 1;
    }
    for (int d : LINE_STEPS) {
        const int s = first_occupied_from(square, d);
        if (s >= 0 && color[s] == by_side && moves_along_lines(piece[s])) return 1;
    }
    const int k = king_square[by_side];
    if (k != NO_SQUARE) {
        int d = mailbox80_to_144[k] - origin;
        if (d < 0) d = -d;
        if (d == 1 || d == 11 || d == 12 || d == 13) return 1;
    }
    return 0;
}

// Whether side s's king is attacked; a side without a king is never in check.
int side_in_check(int s) {
    const int k = king_square[s];
    if (k == NO_SQUARE) return 0;
    return is_attacked(k, s ^ 1);
}

// Whether the side to move is in check, answered from the cache when this position was asked before.
bool side_to_move_in_check() {
    if (check_known_serial[game_ply] != position_serial) {
        check_known_serial[game_ply] = position_serial;
        check_known_value[game_ply] = side_in_check(side) != 0;
    }
    return check_known_value[game_ply];
}

// Whether vacating `from` opens the line from king square k to a slider of by_side.
bool discovers_attack(int k, int from, int by_side) {
    const int d = ray_step[k][from];
    if (d == 0) return false;
    const int s = first_occupied_from(k, d);
    if (s < 0 || color[s] != by_side) return false;
    return is_diagonal_step(d) ? moves_diagonally(piece[s]) : moves_along_lines(piece[s]);
}

// Forgets every cached answer (serial 0 comes before any set-up, so no position is known).
void reset_attacks_state() {
    std::memset(check_known_serial, 0, sizeof check_known_serial);
    std::memset(check_known_value, 0, sizeof check_known_value);
}
