// The generator's rules read backwards: from a move value to whether it would be generated.
#include "rules/pseudo_legal.h"

#include "rules/position.h"

namespace {

constexpr int PAWN_STEP_BITS = MOVE_PAWN;
constexpr int PAWN_DOUBLE_BITS = MOVE_PAWN | MOVE_PAWN2;
constexpr int PAWN_CAPTURE_BITS = MOVE_PAWN | MOVE_CAPTURE;
constexpr int EN_PASSANT_BITS = MOVE_EP | MOVE_CAPTURE | MOVE_PAWN;

// Whether a piece of kind p (no pawn) on `from` attacks `to` on the current board.
bool piece_reaches(const position& pos, int p, int from, int to) {
    const square_set target = square_bit(to);
    if (p == KING) return (king_sets[from] & target) != 0;
    if (jumps_like_knight(p) && (knight_sets[from] & target)) return true;
    const bool diagonal = (diagonal_sets[from] & target) != 0;
    const bool line = (line_sets[from] & target) != 0;
    if (!(diagonal && moves_diagonally(p)) && !(line && moves_along_lines(p))) return false;
    return (pos.occupied & squares_between(from, to)) == 0;
}

// Whether m is the castling move the generator gives for one of the side's rules.
bool is_generated_castle(const position& pos, move m) {
    const castling_rule* own_rules = &pos.castling.rules[pos.side * CASTLING_RULES_PER_SIDE];
    for (int i = 0; i < CASTLING_RULES_PER_SIDE; ++i) {
        const castling_rule& r = own_rules[i];
        if (m != make_move_value(r.king_from, r.move_to, 0, MOVE_CASTLE)) continue;
        return (pos.castle_rights & r.right) && (pos.occupied & r.landing) == 0 &&
            is_piece(pos, r.king_from, pos.side, KING) && is_piece(pos, r.rook_from, pos.side, ROOK);
    }
    return false;
}

// Whether m is an en passant capture the generator gives onto ep_square.
bool is_generated_en_passant(const position& pos, move m) {
    const int e = pos.ep_square;
    if (e == NO_SQUARE || pos.color[e] != EMPTY || move_to(m) != e) return false;
    if (m != make_move_value(move_from(m), e, 0, EN_PASSANT_BITS)) return false;
    const int from = move_from(m);
    const int col = square_col[e];
    if (pos.side == LIGHT)
        return square_row[e] == LIGHT_EP_ROW && is_piece(pos, e + FILES, DARK, PAWN) &&
               ((col != 0 && from == e + FILES - 1) || (col != LAST_FILE && from == e + FILES + 1));
    return square_row[e] == DARK_EP_ROW && is_piece(pos, e - FILES, LIGHT, PAWN) &&
           ((col != 0 && from == e - FILES - 1) || (col != LAST_FILE && from == e - FILES + 1));
}

// The flag bits and promotion piece of a pawn move from `from` to `to` as the generator gives them,
// when it gives it at all: false otherwise.
bool pawn_move_shape(const position& pos, int from, int to, int& bits) {
    const int forward = pos.side == LIGHT ? -FILES : FILES;
    const int col = square_col[from];
    const int step = from + forward;
    if (step < 0 || step >= SQUARES) return false;
    if (to == step) {
        bits = PAWN_STEP_BITS;
        return pos.color[to] == EMPTY;
    }
    if ((to == step - 1 && col != 0) || (to == step + 1 && col != LAST_FILE)) {
        bits = PAWN_CAPTURE_BITS;
        return pos.color[to] == pos.other_side;
    }
    const bool on_start_row = pos.side == LIGHT ? from >= LIGHT_PAWN_START_MIN : from < DARK_PAWN_START_MAX;
    if (to == step + forward && on_start_row) {
        bits = PAWN_DOUBLE_BITS;
        return pos.color[step] == EMPTY && pos.color[to] == EMPTY;
    }
    return false;
}

// Whether m is a pawn move (en passant aside) the generator gives, promotions included.
bool is_generated_pawn_move(const position& pos, move m) {
    const int from = move_from(m);
    const int to = move_to(m);
    int bits = 0;
    if (!pawn_move_shape(pos, from, to, bits)) return false;
    if (square_row[to] != 0 && square_row[to] != RANKS - 1) return m == make_move_value(from, to, 0, bits);
    const int p = move_promote(m);
    if (p < KNIGHT || p > QUEEN || pos.piecelist[pos.side][p].count >= PIECELIST_SLOTS) return false;
    if (p == CHANCELLOR && !pos.variant.has_chancellor) return false;
    return m == make_move_value(from, to, p, bits | MOVE_PROMOTE);
}

}  // namespace

// Reads the move's squares, then checks it against the rules of its piece kind and flags.
bool is_pseudo_legal(const position& pos, move m) {
    const int from = move_from(m);
    const int to = move_to(m);
    if (m == NULL_MOVE || from < 0 || from >= SQUARES || to < 0 || to >= SQUARES) return false;
    const int bits = move_bits(m);
    if (bits & MOVE_CASTLE) return is_generated_castle(pos, m);
    if (pos.color[from] != pos.side || pos.color[to] == pos.side) return false;
    if (bits & MOVE_EP) return is_generated_en_passant(pos, m);
    const int p = pos.piece[from];
    if (p == PAWN) return is_generated_pawn_move(pos, m);
    const bool capture = pos.color[to] == pos.other_side;
    if (m != make_move_value(from, to, 0, capture ? MOVE_CAPTURE : 0)) return false;
    return piece_reaches(pos, p, from, to);
}
