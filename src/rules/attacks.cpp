// Attack detection over the square sets, with the in-check answer remembered per position.
#include "rules/attacks.h"

#include <utility>

#include "rules/position.h"

namespace {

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
int is_attacked(const position& pos, int square, int by_side) {
    return is_attacked_among(pos, square, by_side, pos.occupied);
}

// Whether any piece of by_side attacks `square` when only the squares `pieces` block the lines.
int is_attacked_among(const position& pos, int square, int by_side, square_set pieces) {
    const int col = square_col[square];
    if (by_side == LIGHT) {
        if (square_row[square] != RANKS - 1) {
            if (col != 0 && is_piece(pos, square + 9, LIGHT, PAWN)) return 1;
            if (col != LAST_FILE && is_piece(pos, square + 11, LIGHT, PAWN)) return 1;
        }
    } else if (square_row[square] != 0) {
        if (col != 0 && is_piece(pos, square - 11, DARK, PAWN)) return 1;
        if (col != LAST_FILE && is_piece(pos, square - 9, DARK, PAWN)) return 1;
    }
    if (pos.knight_jumpers[by_side] & knight_sets[square]) return 1;
    const square_set diagonal = pos.diagonal_movers[by_side];
    if ((diagonal & diagonal_sets[square]) && nearest_on_rays_is(square, diagonal, pieces, diagonal_directions{})) return 1;
    const square_set line = pos.line_movers[by_side];
    if ((line & line_sets[square]) && nearest_on_rays_is(square, line, pieces, line_directions{})) return 1;
    const int k = pos.king_square[by_side];
    if (k != NO_SQUARE) {
        int d = mailbox80_to_144[k] - mailbox80_to_144[square];
        if (d < 0) d = -d;
        if (d == 1 || d == 11 || d == 12 || d == 13) return 1;
    }
    return 0;
}

// Whether side s's king is attacked; a side without a king is never in check.
int side_in_check(const position& pos, int s) {
    const int k = pos.king_square[s];
    if (k == NO_SQUARE) return 0;
    return is_attacked(pos, k, s ^ 1);
}

// Whether the side to move is in check, answered from the cache when this position was asked before.
bool side_to_move_in_check(const position& pos) {
    if (pos.check_known_serial[pos.game_ply] != pos.position_serial) {
        pos.check_known_serial[pos.game_ply] = pos.position_serial;
        pos.check_known_value[pos.game_ply] = side_in_check(pos, pos.side) != 0;
    }
    return pos.check_known_value[pos.game_ply];
}

// Whether vacating `from` opens the line from king square k to a slider of by_side.
bool discovers_attack(const position& pos, int k, int from, int by_side) {
    const int d = ray_step[k][from];
    if (d == 0) return false;
    const int dir = direction_of_step[d + RAY_STEP_OFFSET];
    return nearest_on_ray_is(
        k, dir, dir < FIRST_DIAGONAL_DIRECTION ? pos.line_movers[by_side] : pos.diagonal_movers[by_side], pos.occupied);
}
