// Static exchange evaluation: the material outcome of a capture sequence on one square.
#include "rules/see.h"

#include <algorithm>
#include <utility>

#include "rules/position.h"

namespace {

// The longest exchange: the first capture, then every attacker of both sides. A square has at most
// one attacker per ray and per knight square, sixteen in all, so no side ever runs out of room.
constexpr int MAX_EXCHANGE = 2 * RAY_DIRECTIONS + 2;

// Counts one attacker of kind p for side c.
[[gnu::always_inline]] inline void add_attacker(exchange_attackers& a, int c, int p) {
    a.counts += uint64_t{1} << exchange_attackers::shift(c, p);
}

// Takes side c's least valuable attacker out of the exchange and returns its kind: the lowest kind
// with a count (piece codes run in the order of their values).
inline int take_least_attacker(exchange_attackers& a, int c) {
    const int p = __builtin_ctz(a.side_counts(c)) / exchange_attackers::KIND_COUNT_BITS;
    a.counts -= uint64_t{1} << exchange_attackers::shift(c, p);
    return p;
}

// Counts the slider nearest to t along each ray of DIRS among the squares `pieces`, when it is one
// of `sliders` (the sliders of the rays' kind).
template <int... DIRS>
inline void add_sliders(const position& pos, exchange_attackers& a, int t, square_set pieces, square_set sliders,
                        std::integer_sequence<int, DIRS...>) {
    (
        [&] {
            const square_set ray = ray_sets[DIRS][t];
            if ((sliders & ray) == 0) return;
            const int s = nearest_on_ray(pieces & ray, DIRS);
            if (sliders & square_bit(s)) add_attacker(a, pos.color[s], pos.piece[s]);
        }(),
        ...);
}

// Counts the pawns of side c on `from_squares` (the squares from which its pawns take on the target)
// other than the mover's square f.
[[gnu::always_inline]] inline void add_pawns(const position& pos, exchange_attackers& a, int c, int f, int first,
                                             int second, bool first_on_board, bool second_on_board) {
    if (first_on_board && first != f && is_piece(pos, first, c, PAWN)) add_attacker(a, c, PAWN);
    if (second_on_board && second != f && is_piece(pos, second, c, PAWN)) add_attacker(a, c, PAWN);
}

// Counts every attacker of t once the mover is lifted off f: the kings and pawns beside t, the first
// slider of the right kind along each ray, and the knight-jump pieces a jump away.
void add_attackers(const position& pos, exchange_attackers& a, int t, int f) {
    const square_set pieces = pos.occupied & ~square_bit(f);
    const square_set around = king_sets[t] & pieces;
    for (int c = LIGHT; c <= DARK; ++c) {
        const int k = pos.king_square[c];
        if (k != NO_SQUARE && (around & square_bit(k))) add_attacker(a, c, KING);
    }
    // A LIGHT pawn takes towards rank 8, from one row below the target; a DARK pawn from one row above.
    const int col = square_col[t];
    const int row = square_row[t];
    add_pawns(pos, a, LIGHT, f, t + 9, t + 11, row != RANKS - 1 && col != 0, row != RANKS - 1 && col != LAST_FILE);
    add_pawns(pos, a, DARK, f, t - 11, t - 9, row != 0 && col != 0, row != 0 && col != LAST_FILE);
    const square_set lines = (pos.line_movers[LIGHT] | pos.line_movers[DARK]) & pieces & line_sets[t];
    if (lines) add_sliders(pos, a, t, pieces, lines, std::integer_sequence<int, 0, 1, 2, 3>{});
    const square_set diagonals = (pos.diagonal_movers[LIGHT] | pos.diagonal_movers[DARK]) & pieces & diagonal_sets[t];
    if (diagonals) add_sliders(pos, a, t, pieces, diagonals, std::integer_sequence<int, 4, 5, 6, 7>{});
    for (square_set j = (pos.knight_jumpers[LIGHT] | pos.knight_jumpers[DARK]) & pieces & knight_sets[t]; j != 0;
         j &= j - 1) {
        const int s = lowest_square(j);
        add_attacker(a, pos.color[s], pos.piece[s]);
    }
}

}  // namespace

// The attackers of m's target with the mover lifted: a slider behind the mover attacks through.
exchange_attackers collect_exchange_attackers(const position& pos, move m) {
    exchange_attackers a{};
    add_attackers(pos, a, move_to(m), move_from(m));
    return a;
}

// Exchange value of move m for the side to move; a move to an empty square has victim value 0. A
// castling exchanges nothing: its legality keeps the king's squares unattacked (and its move may
// name the king's own rook's square).
int see(const position& pos, move m) {
    if (move_bits(m) & MOVE_CASTLE) return 0;
    const int t = move_to(m);
    exchange_attackers a = collect_exchange_attackers(pos, m);
    const int victim_value = pos.piece[t] == EMPTY ? 0 : piece_value[pos.piece[t]];
    if (a.side_counts(pos.other_side) == 0) return victim_value;
    // Swap list: each entry is what the side capturing at that depth has gained so far. Each side
    // takes with its least valuable attacker while it has one.
    int gain[MAX_EXCHANGE];
    gain[0] = victim_value;
    int on_target = piece_value[pos.piece[move_from(m)]];
    int d = 0;
    for (int s = pos.other_side; a.side_counts(s) != 0; s ^= 1) {
        const int p = take_least_attacker(a, s);
        ++d;
        gain[d] = on_target - gain[d - 1];
        on_target = piece_value[p];
    }
    for (; d > 0; --d) gain[d - 1] = -std::max(-gain[d - 1], gain[d]);
    return gain[0];
}
