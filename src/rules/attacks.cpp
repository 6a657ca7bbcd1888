// Attack detection over the square sets, with the in-check answer remembered per position.
#include "rules/attacks.h"

#include <cstring>
#include <utility>

#include "rules/position.h"

namespace {

// Whether the side to move at each game_ply was in check, for the position with the recorded serial.
uint64_t check_known_serial[GAME_HISTORY_SIZE];
bool check_known_value[GAME_HISTORY_SIZE];

// Whether the piece nearest to `square` along ray `direction`, among the squares `pieces`, belongs to `movers`.
[[gnu::always_inline]] inline bool nearest_on_ray_is(int square, int direction, square_set movers, square_set pieces) {
    const square_set ray = ray_sets[direction][square];
    if ((movers & ray) == 0) return false;
    return (movers & square_bit(nearest_on_ray(pieces & ray, direction))) != 0;
}

// Whether the piece nearest to `square` along any of the rays DIRS belongs to `movers`.
template <int... DIRS>
inline bool nearest_on_rays_is(int square, square_set movers, square_set pieces, std::integer_sequence<int, DIRS...>) {
    return (nearest_on_ray_is(square, DIRS, movers, pieces) || ...);
}
using line_directions = std::integer_sequence<int, 0, 1, 2, 3>;
using diagonal_directions = std::integer_sequence<int, 4, 5, 6, 7>;

}  // namespace

// Whether any piece of by_side attacks `square`.
int is_attacked(int square, int by_side) { return is_attacked_among(square, by_side, occupied); }

// Whether any piece of by_side attacks `square` when only the squares `pieces` block the lines.
int is_attacked_among(int square, int by_side, square_set pieces) {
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
    if (knight_jumpers[by_side] & knight_sets[square]) return 1;
    const square_set diagonal = diagonal_movers[by_side];
    if ((diagonal & diagonal_sets[square]) && nearest_on_rays_is(square, diagonal, pieces, diagonal_directions{})) return 1;
    const square_set line = line_movers[by_side];
    if ((line & line_sets[square]) && nearest_on_rays_is(square, line, pieces, line_directions{})) return 1;
    const int k = king_square[by_side];
    if (k != NO_SQUARE) {
        int d = mailbox80_to_144[k] - mailbox80_to_144[square];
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
    const int dir = direction_of_step[d + RAY_STEP_OFFSET];
    return nearest_on_ray_is(k, dir, dir < FIRST_DIAGONAL_DIRECTION ? line_movers[by_side] : diagonal_movers[by_side],
                             occupied);
}

// Forgets every cached answer (serial 0 comes before any set-up, so no position is known).
void reset_attacks_state() {
    std::memset(check_known_serial, 0, sizeof check_known_serial);
    std::memset(check_known_value, 0, sizeof check_known_value);
}
