// The legal moves of a side in check, filtered from the pseudo-legal ones by where they land.
#include "rules/evasions.h"

#include "rules/attacks.h"
#include "rules/legality.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/position.h"

namespace {

// What a move other than the king's must do against the check on king square k: land on one of
// these squares (the checker's, and those between it and the king along its ray). Empty when two
// pieces give check, since then only the king can move.
square_set check_targets(const position& pos, int k) {
    const int enemy = pos.other_side;
    square_set targets = knight_sets[k] & pos.knight_jumpers[enemy];
    int checkers = count_squares(targets);
    const int col = square_col[k];
    const int pawn_left = enemy == LIGHT ? k + 9 : k - 11;  // the enemy pawns that attack k
    const int pawn_right = enemy == LIGHT ? k + 11 : k - 9;
    const bool pawn_row = enemy == LIGHT ? square_row[k] != RANKS - 1 : square_row[k] != 0;
    if (pawn_row && col != 0 && is_piece(pos, pawn_left, enemy, PAWN)) {
        targets |= square_bit(pawn_left);
        ++checkers;
    }
    if (pawn_row && col != LAST_FILE && is_piece(pos, pawn_right, enemy, PAWN)) {
        targets |= square_bit(pawn_right);
        ++checkers;
    }
    for (int dir = 0; dir < RAY_DIRECTIONS; ++dir) {
        const square_set movers = dir < FIRST_DIAGONAL_DIRECTION ? pos.line_movers[enemy] : pos.diagonal_movers[enemy];
        const square_set ray = ray_sets[dir][k];
        if ((movers & ray) == 0) continue;
        const int nearest = nearest_on_ray(pos.occupied & ray, dir);
        if ((movers & square_bit(nearest)) == 0) continue;
        targets |= ray & ~ray_sets[dir][nearest];
        ++checkers;
    }
    return checkers > 1 ? 0 : targets;
}

// Whether the pseudo-legal move m leaves the king k out of check. Castling never does; a pinned piece
// cannot both stay on its pinning line and reach the checking line, which meet only at the king.
bool answers_check(position& pos, move m, int k, square_set targets, square_set pinned) {
    const int bits = move_bits(m);
    if (bits & MOVE_CASTLE) return false;
    const int from = move_from(m);
    if (from == k) return !is_attacked_among(pos, move_to(m), pos.other_side, pos.occupied & ~square_bit(k));
    if (targets == 0 || (pinned & square_bit(from))) return false;
    if (bits & MOVE_EP) return is_legal_here(pos, m);
    return (targets & square_bit(move_to(m))) != 0;
}

}  // namespace

// Generates every pseudo-legal move, then keeps those that answer the check.
void generate_evasions(position& pos) {
    const int first = pos.move_top;
    generate_moves_unscored(pos);
    const int k = pos.king_square[pos.side];
    const square_set targets = check_targets(pos, k);
    const square_set pinned = pinned_pieces(pos, k);
    int kept = first;
    for (int i = first; i < pos.move_top; ++i)
        if (answers_check(pos, pos.move_stack[i].m, k, targets, pinned)) pos.move_stack[kept++] = pos.move_stack[i];
    pos.move_top = kept;
}
