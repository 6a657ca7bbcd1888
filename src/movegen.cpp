// Pseudo-legal move generation over the mailbox: pawns by their steps, pieces by their direction
// tables, castling and en passant; each move is scored for ordering as it is appended.
#include "movegen.h"

#include "ordering.h"
#include "position.h"

namespace {

constexpr int PAWN_CAPTURE = MOVE_PAWN | MOVE_CAPTURE;
constexpr int PAWN_STEP = MOVE_PAWN;
constexpr int PAWN_DOUBLE = MOVE_PAWN | MOVE_PAWN2;

// Appends one move; with SCORED its ordering score is computed as well.
template <bool SCORED>
inline void push_one(int from, int to, int promote, int bits) {
    move_entry& e = move_stack[move_top++];
    e.m = make_move_value(from, to, promote, bits);
    if constexpr (SCORED)
        e.score = move_order_score(e.m, from, to);
    else
        e.score = 0;
}

// Appends the six promotions of a pawn move, skipping a kind whose piece list is full.
inline void push_promotions(int from, int to, int bits) {
    for (int p = KNIGHT; p <= QUEEN; ++p) {
        if (piecelist[side][p].count >= PIECELIST_SLOTS) continue;
        move_entry& e = move_stack[move_top++];
        e.m = make_move_value(from, to, p, bits | MOVE_PROMOTE);
        e.score = promotion_order_score(p);
    }
}

// Appends a pawn or piece move, or the six promotions when a pawn reaches the last rank.
template <bool SCORED>
inline void push(int from, int to, int bits) {
    if ((bits & MOVE_PAWN) && (square_row[to] == 0 || square_row[to] == 7)) {
        push_promotions(from, to, bits);
        return;
    }
    push_one<SCORED>(from, to, 0, bits);
}

// Moves of a non-pawn piece along its directions; CAPTURES_ONLY keeps only captures.
template <bool SCORED, bool CAPTURES_ONLY>
inline void gen_piece_directions(int s, int p) {
    const int origin = mailbox80_to_144[s];
    const int count = move_offset_count[p];
    const bool slides = is_slider[p];
    for (int i = 0; i < count; ++i) {
        const int d = move_offsets[p][i];
        int m = origin + d;
        for (;;) {
            const int t = mailbox144_to_80[m];
            if (t < 0) break;
            if (color[t] == EMPTY) {
                if constexpr (!CAPTURES_ONLY) push_one<SCORED>(s, t, 0, 0);
                if (!slides) break;
                m += d;
                continue;
            }
            if (color[t] == other_side) push_one<SCORED>(s, t, 0, MOVE_CAPTURE);
            break;
        }
    }
}

// Moves of a non-pawn piece, the knight jumps of the archbishop and chancellor included.
template <bool SCORED, bool CAPTURES_ONLY>
inline void gen_piece(int s, int p) {
    gen_piece_directions<SCORED, CAPTURES_ONLY>(s, p);
    if (p == ARCHBISHOP || p == CHANCELLOR) gen_piece_directions<SCORED, CAPTURES_ONLY>(s, KNIGHT);
}

// The castling candidate of one rule, when the right is held and king and rook stand at home.
template <bool SCORED>
inline void gen_castle(const castling_rule& r) {
    if (!(castle_rights & r.right) || color[r.king_to] != EMPTY) return;
    if (!is_piece(r.king_from, side, KING) || !is_piece(r.rook_from, side, ROOK)) return;
    push_one<SCORED>(r.king_from, r.king_to, 0, MOVE_CASTLE);
}

// En passant captures onto ep_square, when it is a real en passant square for the side to move.
template <bool SCORED>
inline void gen_en_passant() {
    const int e = ep_square;
    if (e == NO_SQUARE || color[e] != EMPTY) return;
    const int col = square_col[e];
    if (side == LIGHT) {
        if (square_row[e] != LIGHT_EP_ROW || !is_piece(e + 10, DARK, PAWN)) return;
        if (col != 0 && is_piece(e + 9, LIGHT, PAWN)) push_one<SCORED>(e + 9, e, 0, MOVE_EP | MOVE_CAPTURE | MOVE_PAWN);
        if (col != LAST_FILE && is_piece(e + 11, LIGHT, PAWN))
            push_one<SCORED>(e + 11, e, 0, MOVE_EP | MOVE_CAPTURE | MOVE_PAWN);
    } else {
        if (square_row[e] != DARK_EP_ROW || !is_piece(e - 10, LIGHT, PAWN)) return;
        if (col != 0 && is_piece(e - 11, DARK, PAWN)) push_one<SCORED>(e - 11, e, 0, MOVE_EP | MOVE_CAPTURE | MOVE_PAWN);
        if (col != LAST_FILE && is_piece(e - 9, DARK, PAWN))
            push_one<SCORED>(e - 9, e, 0, MOVE_EP | MOVE_CAPTURE | MOVE_PAWN);
    }
}

// Captures, single and double steps of a LIGHT pawn.
template <bool SCORED>
inline void gen_light_pawn(int s) {
    const int col = square_col[s];
    if (col != 0 && color[s - 11] == DARK) push<SCORED>(s, s - 11, PAWN_CAPTURE);
    if (col != LAST_FILE && color[s - 9] == DARK) push<SCORED>(s, s - 9, PAWN_CAPTURE);
    if (color[s - 10] == EMPTY) {
        push<SCORED>(s, s - 10, PAWN_STEP);
        if (s >= LIGHT_PAWN_START_MIN && color[s - 20] == EMPTY) push<SCORED>(s, s - 20, PAWN_DOUBLE);
    }
}

// Captures, single and double steps of a DARK pawn.
template <bool SCORED>
inline void gen_dark_pawn(int s) {
    const int col = square_col[s];
    if (col != 0 && color[s + 9] == LIGHT) push<SCORED>(s, s + 9, PAWN_CAPTURE);
    if (col != LAST_FILE && color[s + 11] == LIGHT) push<SCORED>(s, s + 11, PAWN_CAPTURE);
    if (color[s + 10] == EMPTY) {
        push<SCORED>(s, s + 10, PAWN_STEP);
        if (s < DARK_PAWN_START_MAX && color[s + 20] == EMPTY) push<SCORED>(s, s + 20, PAWN_DOUBLE);
    }
}

// Every pseudo-legal move, square by square, then castling and en passant.
template <bool SCORED>
void generate_all() {
    for (int s = 0; s < SQUARES; ++s) {
        if (color[s] != side) continue;
        const int p = piece[s];
        if (p == PAWN) {
            if (side == LIGHT)
                gen_light_pawn<SCORED>(s);
            else
                gen_dark_pawn<SCORED>(s);
        } else {
            gen_piece<SCORED, false>(s, p);
        }
    }
    const castling_rule* own_rules = &castling_rules[side * CASTLING_RULES_PER_SIDE];
    for (int i = 0; i < CASTLING_RULES_PER_SIDE; ++i) gen_castle<SCORED>(own_rules[i]);
    gen_en_passant<SCORED>();
}

}  // namespace

// All pseudo-legal moves of the side to move, scored for ordering.
void generate_moves() { generate_all<true>(); }

// The same moves in the same order, without ordering scores.
void generate_moves_unscored() { generate_all<false>(); }

// Captures, en passant and promotions of the side to move, scored for ordering.
void generate_captures() {
    const piece_list& pawns = piecelist[side][PAWN];
    for (int i = 0; i < pawns.count; ++i) {
        const int s = pawns.squares[i];
        const int col = square_col[s];
        if (side == LIGHT) {
            if (col != 0 && color[s - 11] == DARK) push<true>(s, s - 11, PAWN_CAPTURE);
            if (col != LAST_FILE && color[s - 9] == DARK) push<true>(s, s - 9, PAWN_CAPTURE);
            if (square_row[s] == 1 && color[s - 10] == EMPTY) push<true>(s, s - 10, PAWN_STEP);
        } else {
            if (col != 0 && color[s + 9] == LIGHT) push<true>(s, s + 9, PAWN_CAPTURE);
            if (col != LAST_FILE && color[s + 11] == LIGHT) push<true>(s, s + 11, PAWN_CAPTURE);
            if (square_row[s] == 6 && color[s + 10] == EMPTY) push<true>(s, s + 10, PAWN_STEP);
        }
    }
    for (int p = KNIGHT; p <= KING; ++p) {
        const piece_list& l = piecelist[side][p];
        for (int i = 0; i < l.count; ++i) gen_piece<true, true>(l.squares[i], p);
    }
    gen_en_passant<true>();
}
