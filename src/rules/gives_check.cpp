// Checks by the moved (or promoted) piece from its new square, and checks uncovered by leaving a
// line to the enemy king; castling and en passant are made and taken back to find out.
#include "rules/gives_check.h"

#include "rules/attacks.h"
#include "rules/makemove.h"
#include "rules/position.h"

namespace {

// Whether a pawn of side c on s attacks square k.
inline bool pawn_attacks(int c, int s, int k) {
    const int col = square_col[s];
    if (c == LIGHT) return (col != 0 && k == s - FILES - 1) || (col != LAST_FILE && k == s - FILES + 1);
    return (col != 0 && k == s + FILES - 1) || (col != LAST_FILE && k == s + FILES + 1);
}

// Whether a piece of kind p of side c on s attacks k with the squares `pieces` occupied.
bool attacks_square(int p, int c, int s, int k, square_set pieces) {
    if (p == PAWN) return pawn_attacks(c, s, k);
    if (p == KING) return false;  // two kings never stand side by side
    const square_set target = square_bit(k);
    if (jumps_like_knight(p) && (knight_sets[s] & target)) return true;
    const bool diagonal = moves_diagonally(p) && (diagonal_sets[s] & target);
    const bool line = moves_along_lines(p) && (line_sets[s] & target);
    return (diagonal || line) && (pieces & squares_between(s, k)) == 0;
}

// Whether leaving `from` for `to` uncovers a slider of side c on king square k.
bool uncovers_check(const position& pos, int c, int from, int to, int k, square_set pieces) {
    const int step = ray_step[k][from];
    if (step == 0 || ray_step[k][to] == step) return false;
    const int dir = direction_of_step[step + RAY_STEP_OFFSET];
    const square_set movers = dir < FIRST_DIAGONAL_DIRECTION ? pos.line_movers[c] : pos.diagonal_movers[c];
    const square_set ray = ray_sets[dir][k];
    const square_set on_ray = pieces & ray;
    if ((movers & ray) == 0 || on_ray == 0) return false;
    return (movers & square_bit(nearest_on_ray(on_ray, dir))) != 0;
}

}  // namespace

// Direct and uncovered checks read from the square sets.
bool gives_check(position& pos, move m) {
    const int k = pos.king_square[pos.other_side];
    if (k == NO_SQUARE) return false;
    const int bits = move_bits(m);
    if (bits & (MOVE_CASTLE | MOVE_EP)) {
        if (!makemove(pos, m)) return false;
        const bool check = side_to_move_in_check(pos);
        takeback(pos);
        return check;
    }
    const int from = move_from(m);
    const int to = move_to(m);
    const int p = (bits & MOVE_PROMOTE) ? move_promote(m) : pos.piece[from];
    const square_set pieces = (pos.occupied & ~square_bit(from)) | square_bit(to);
    return attacks_square(p, pos.side, to, k, pieces) || uncovers_check(pos, pos.side, from, to, k, pieces);
}
