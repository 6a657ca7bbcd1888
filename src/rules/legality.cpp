// Legality without making the move: a king move is legal when its target is not attacked with the
// king lifted, a pinned piece's move when it stays on the pinning line, every other move always
// (outside check). Castling, en passant and the moves out of check are made and taken back.
#include "rules/legality.h"

#include <utility>

#include "rules/attacks.h"
#include "rules/makemove.h"
#include "rules/position.h"

namespace {

// Adds to `pinned` the own piece nearest to the king along ray DIR, when the next piece beyond it is
// an enemy slider of the ray's kind.
template <int DIR>
inline void add_pin(const position& pos, int king, square_set enemy_sliders, square_set& pinned) {
    const square_set ray = ray_sets[DIR][king];
    if ((enemy_sliders & ray) == 0) return;
    const square_set on_ray = pos.occupied & ray;
    const int first = nearest_on_ray(on_ray, DIR);
    if (pos.color[first] != pos.side) return;
    const square_set beyond = on_ray & ~square_bit(first);
    if (beyond == 0) return;
    if (enemy_sliders & square_bit(nearest_on_ray(beyond, DIR))) pinned |= square_bit(first);
}

// The pins along the rays DIRS by the enemy sliders `enemy_sliders`.
template <int... DIRS>
inline void add_pins(const position& pos, int king, square_set enemy_sliders, square_set& pinned,
                     std::integer_sequence<int, DIRS...>) {
    (add_pin<DIRS>(pos, king, enemy_sliders, pinned), ...);
}

// The legality of a move that is neither castling nor en passant, outside check. Without an own
// king makemove tests nothing (and no castling is generated). A pinned piece can only reach squares
// of its line between the king and the pinner (a knight jump never stays on a line), so staying in
// the king's direction is enough.
inline bool is_legal_unmade(const position& pos, const legality_test& test, move m) {
    if (test.king == NO_SQUARE) return true;
    const int from = move_from(m);
    const int to = move_to(m);
    if (from == test.king) return !is_attacked_among(pos, to, pos.other_side, pos.occupied & ~square_bit(from));
    if (test.pinned & square_bit(from)) return ray_step[test.king][to] == ray_step[test.king][from];
    return true;
}

}  // namespace

// The pins along the lines by enemy line movers and along the diagonals by diagonal movers.
square_set pinned_pieces(const position& pos, int k) {
    square_set pinned = 0;
    add_pins(pos, k, pos.line_movers[pos.other_side], pinned, std::integer_sequence<int, 0, 1, 2, 3>{});
    add_pins(pos, k, pos.diagonal_movers[pos.other_side], pinned, std::integer_sequence<int, 4, 5, 6, 7>{});
    return pinned;
}

// The king, check and pins of the side to move.
legality_test prepare_legality_test(const position& pos) {
    legality_test test{pos.king_square[pos.side], false, 0};
    if (test.king == NO_SQUARE) return test;
    test.in_check = side_to_move_in_check(pos);
    if (test.in_check) return test;
    test.pinned = pinned_pieces(pos, test.king);
    return test;
}

// Whether makemove accepts m; a move judged without making it leaves the lists as making it would.
bool is_legal(position& pos, const legality_test& test, move m) {
    if (test.king != NO_SQUARE && (test.in_check || (move_bits(m) & (MOVE_CASTLE | MOVE_EP))))
        return is_legal_here(pos, m);
    const bool legal = is_legal_unmade(pos, test, m);
    reorder_lists_as_made(pos, m);
    return legal;
}
