// Pseudo-legal move generation as templates over a scorer: pawns by their steps, pieces along their
// rays (found in the square sets) and by their jumps, castling and en passant. Each move is scored by
// the scorer as it is appended, so each search orders moves its own way from the same generator.
//
// A scorer is a type with four static functions returning an int32_t ordering score:
//   any(m, from, to)     a pawn move, castling or en passant
//   quiet(m, from, to)   a piece's move onto an empty square
//   capture(m)           a piece's capture
//   promotion(p)         a promotion to piece kind p
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "rules/position.h"

namespace generation {

// Scores every move 0: for generation whose order alone matters, or whose moves are scored later.
struct no_score {
    static int32_t any(move, int, int) { return 0; }
    static int32_t quiet(move, int, int) { return 0; }
    static int32_t capture(move) { return 0; }
    static int32_t promotion(int) { return 0; }
};


constexpr int PAWN_CAPTURE = MOVE_PAWN | MOVE_CAPTURE;
constexpr int PAWN_STEP = MOVE_PAWN;
constexpr int PAWN_DOUBLE = MOVE_PAWN | MOVE_PAWN2;

// Appends one move with the scorer's score for it.
template <class S>
inline void push_one(position& pos, int from, int to, int promote, int bits) {
    move_entry& e = pos.move_stack[pos.move_top++];
    e.m = make_move_value(from, to, promote, bits);
    e.score = S::any(e.m, from, to);
}

// Appends a piece's move onto a square known to be empty.
template <class S>
[[gnu::always_inline]] inline void push_quiet(position& pos, int from, int to) {
    move_entry& e = pos.move_stack[pos.move_top++];
    e.m = make_move_value(from, to, 0, 0);
    e.score = S::quiet(e.m, from, to);
}

// Appends a piece's capture (its target known to hold an enemy piece).
template <class S>
[[gnu::always_inline]] inline void push_capture(position& pos, int from, int to) {
    move_entry& e = pos.move_stack[pos.move_top++];
    e.m = make_move_value(from, to, 0, MOVE_CAPTURE);
    e.score = S::capture(e.m);
}

// Appends the promotions of a pawn move, skipping a kind whose piece list is full or that the
// variant lacks.
template <class S>
inline void push_promotions(position& pos, int from, int to, int bits) {
    for (int p = KNIGHT; p <= QUEEN; ++p) {
        if (pos.piecelist[pos.side][p].count >= PIECELIST_SLOTS) continue;
        if (p == CHANCELLOR && !pos.variant.has_chancellor) continue;
        move_entry& e = pos.move_stack[pos.move_top++];
        e.m = make_move_value(from, to, p, bits | MOVE_PROMOTE);
        e.score = S::promotion(p);
    }
}

// Appends a pawn or piece move, or the six promotions when a pawn reaches the last rank.
template <class S>
inline void push(position& pos, int from, int to, int bits) {
    if ((bits & MOVE_PAWN) && (square_row[to] == 0 || square_row[to] == 7)) {
        push_promotions<S>(pos, from, to, bits);
        return;
    }
    push_one<S>(pos, from, to, 0, bits);
}

// The ray directions of each piece kind's slides, in the order of its direction table.
constexpr std::array<std::array<int8_t, RAY_DIRECTIONS>, PIECE_KINDS> slide_directions = [] {
    std::array<std::array<int8_t, RAY_DIRECTIONS>, PIECE_KINDS> t{};
    for (int p = 0; p < PIECE_KINDS; ++p)
        for (int i = 0; i < move_offset_count[p]; ++i)
            t[p][i] = is_slider[p] ? direction_of_step[move_offsets[p][i] + RAY_STEP_OFFSET] : NO_DIRECTION;
    return t;
}();

// The capture of a slider on s along its I-th direction: the first piece on the ray, when it is the enemy's.
template <class S, int P, int I>
[[gnu::always_inline]] inline void gen_slide_capture(position& pos, int s) {
    constexpr int dir = slide_directions[P][I];
    const square_set on_ray = pos.occupied & ray_sets[dir][s];
    if (on_ray == 0) return;
    const int t = nearest_on_ray(on_ray, dir);
    if (pos.color[t] == pos.other_side) push_capture<S>(pos, s, t);
}

// The captures by jumps from s onto the squares `reach`, in square order: the order of the knight's
// and the king's direction tables.
template <class S>
[[gnu::always_inline]] inline void gen_jump_captures(position& pos, int s, square_set reach) {
    for (square_set x = reach & pos.color_sets[pos.other_side]; x != 0; x &= x - 1)
        push_capture<S>(pos, s, lowest_square(x));
}

// The captures of a piece of kind P on s: its slides direction by direction, then its jumps.
template <class S, int P, int... I>
inline void gen_piece_captures(position& pos, int s, std::integer_sequence<int, I...>) {
    if constexpr (is_slider[P]) (gen_slide_capture<S, P, I>(pos, s), ...);
    if constexpr (P == KING) gen_jump_captures<S>(pos, s, king_sets[s]);
    if constexpr (jumps_like_knight(P)) gen_jump_captures<S>(pos, s, knight_sets[s]);
}

// The captures of every piece of kind P of the side to move, in piece-list order.
template <class S, int P>
inline void gen_kind_captures(position& pos) {
    const piece_list& l = pos.piecelist[pos.side][P];
    for (int i = 0; i < l.count; ++i)
        gen_piece_captures<S, P>(pos, l.squares[i], std::make_integer_sequence < int,
                                 is_slider[P] ? move_offset_count[P] : 0 > {});
}

// The captures of the pieces of kinds P..., kind by kind.
template <class S, int... P>
inline void gen_kinds_captures(position& pos, std::integer_sequence<int, P...>) {
    (gen_kind_captures<S, P>(pos), ...);
}

// The moves of a slider on s along ray `dir`: the empty squares up to the first piece, then that
// piece when it is the enemy's.
template <class S>
inline void gen_slide(position& pos, int s, int dir) {
    const int step = ray_square_steps[dir];
    const square_set on_ray = pos.occupied & ray_sets[dir][s];
    const int stop = on_ray != 0 ? nearest_on_ray(on_ray, dir) : ray_stops[dir][s];
    for (int t = s + step; t != stop; t += step) push_quiet<S>(pos, s, t);
    if (on_ray != 0 && pos.color[stop] == pos.other_side) push_capture<S>(pos, s, stop);
}

// The jumps from s onto the squares `reach` that are empty or the enemy's, in square order: the
// order of the knight's and the king's direction tables.
template <class S>
[[gnu::always_inline]] inline void gen_jumps(position& pos, int s, square_set reach) {
    for (square_set x = reach & ~pos.color_sets[pos.side]; x != 0; x &= x - 1) {
        const int t = lowest_square(x);
        if (pos.color[t] == EMPTY)
            push_quiet<S>(pos, s, t);
        else
            push_capture<S>(pos, s, t);
    }
}

// The moves of a piece of kind P on s: its slides direction by direction, then its jumps.
template <class S, int P>
inline void gen_piece(position& pos, int s) {
    if constexpr (is_slider[P])
        for (int i = 0; i < move_offset_count[P]; ++i) gen_slide<S>(pos, s, slide_directions[P][i]);
    if constexpr (P == KING) gen_jumps<S>(pos, s, king_sets[s]);
    if constexpr (jumps_like_knight(P)) gen_jumps<S>(pos, s, knight_sets[s]);
}

// The castling candidate of one rule, when the right is held and king and rook stand at home.
template <class S>
inline void gen_castle(position& pos, const castling_rule& r) {
    if (!(pos.castle_rights & r.right) || (pos.occupied & r.landing) != 0) return;
    if (!is_piece(pos, r.king_from, pos.side, KING) || !is_piece(pos, r.rook_from, pos.side, ROOK)) return;
    push_one<S>(pos, r.king_from, r.move_to, 0, MOVE_CASTLE);
}

// En passant captures onto ep_square, when it is a real en passant square for the side to move.
template <class S>
inline void gen_en_passant(position& pos) {
    const int e = pos.ep_square;
    if (e == NO_SQUARE || pos.color[e] != EMPTY) return;
    const int col = square_col[e];
    if (pos.side == LIGHT) {
        if (square_row[e] != LIGHT_EP_ROW || !is_piece(pos, e + 10, DARK, PAWN)) return;
        if (col != 0 && is_piece(pos, e + 9, LIGHT, PAWN))
            push_one<S>(pos, e + 9, e, 0, MOVE_EP | MOVE_CAPTURE | MOVE_PAWN);
        if (col != LAST_FILE && is_piece(pos, e + 11, LIGHT, PAWN))
            push_one<S>(pos, e + 11, e, 0, MOVE_EP | MOVE_CAPTURE | MOVE_PAWN);
    } else {
        if (square_row[e] != DARK_EP_ROW || !is_piece(pos, e - 10, LIGHT, PAWN)) return;
        if (col != 0 && is_piece(pos, e - 11, DARK, PAWN))
            push_one<S>(pos, e - 11, e, 0, MOVE_EP | MOVE_CAPTURE | MOVE_PAWN);
        if (col != LAST_FILE && is_piece(pos, e - 9, DARK, PAWN))
            push_one<S>(pos, e - 9, e, 0, MOVE_EP | MOVE_CAPTURE | MOVE_PAWN);
    }
}

// Captures, single and double steps of a LIGHT pawn.
template <class S>
inline void gen_light_pawn(position& pos, int s) {
    const int col = square_col[s];
    if (col != 0 && pos.color[s - 11] == DARK) push<S>(pos, s, s - 11, PAWN_CAPTURE);
    if (col != LAST_FILE && pos.color[s - 9] == DARK) push<S>(pos, s, s - 9, PAWN_CAPTURE);
    if (pos.color[s - 10] == EMPTY) {
        push<S>(pos, s, s - 10, PAWN_STEP);
        if (s >= LIGHT_PAWN_START_MIN && pos.color[s - 20] == EMPTY) push<S>(pos, s, s - 20, PAWN_DOUBLE);
    }
}

// Captures, single and double steps of a DARK pawn.
template <class S>
inline void gen_dark_pawn(position& pos, int s) {
    const int col = square_col[s];
    if (col != 0 && pos.color[s + 9] == LIGHT) push<S>(pos, s, s + 9, PAWN_CAPTURE);
    if (col != LAST_FILE && pos.color[s + 11] == LIGHT) push<S>(pos, s, s + 11, PAWN_CAPTURE);
    if (pos.color[s + 10] == EMPTY) {
        push<S>(pos, s, s + 10, PAWN_STEP);
        if (s < DARK_PAWN_START_MAX && pos.color[s + 20] == EMPTY) push<S>(pos, s, s + 20, PAWN_DOUBLE);
    }
}

// The moves of a slider on s along ray `dir` onto the empty squares before the first piece.
template <class S>
inline void gen_quiet_slide(position& pos, int s, int dir) {
    const int step = ray_square_steps[dir];
    const square_set on_ray = pos.occupied & ray_sets[dir][s];
    const int stop = on_ray != 0 ? nearest_on_ray(on_ray, dir) : ray_stops[dir][s];
    for (int t = s + step; t != stop; t += step) push_quiet<S>(pos, s, t);
}

// The jumps from s onto the empty squares of `reach`, in square order.
template <class S>
[[gnu::always_inline]] inline void gen_quiet_jumps(position& pos, int s, square_set reach) {
    for (square_set x = reach & ~pos.occupied; x != 0; x &= x - 1) push_quiet<S>(pos, s, lowest_square(x));
}

// The moves onto empty squares of a piece of kind P on s: slides direction by direction, then jumps.
template <class S, int P>
inline void gen_quiet_piece(position& pos, int s) {
    if constexpr (is_slider[P])
        for (int i = 0; i < move_offset_count[P]; ++i) gen_quiet_slide<S>(pos, s, slide_directions[P][i]);
    if constexpr (P == KING) gen_quiet_jumps<S>(pos, s, king_sets[s]);
    if constexpr (jumps_like_knight(P)) gen_quiet_jumps<S>(pos, s, knight_sets[s]);
}

// The single and double steps of a pawn on s that do not promote, `forward` squares per row.
template <class S>
inline void gen_quiet_pawn(position& pos, int s, int forward, bool on_start_row) {
    const int to = s + forward;
    if (pos.color[to] != EMPTY || square_row[to] == 0 || square_row[to] == RANKS - 1) return;
    push_one<S>(pos, s, to, 0, PAWN_STEP);
    if (on_start_row && pos.color[to + forward] == EMPTY) push_one<S>(pos, s, to + forward, 0, PAWN_DOUBLE);
}

// Every pseudo-legal move, square by square, then castling and en passant.
template <class S>
inline void all_moves(position& pos) {
    for (square_set own = pos.color_sets[pos.side]; own != 0; own &= own - 1) {
        const int s = lowest_square(own);
        switch (pos.piece[s]) {
            case PAWN:
                if (pos.side == LIGHT)
                    gen_light_pawn<S>(pos, s);
                else
                    gen_dark_pawn<S>(pos, s);
                break;
            case KNIGHT: gen_piece<S, KNIGHT>(pos, s); break;
            case BISHOP: gen_piece<S, BISHOP>(pos, s); break;
            case ROOK: gen_piece<S, ROOK>(pos, s); break;
            case ARCHBISHOP: gen_piece<S, ARCHBISHOP>(pos, s); break;
            case CHANCELLOR: gen_piece<S, CHANCELLOR>(pos, s); break;
            case QUEEN: gen_piece<S, QUEEN>(pos, s); break;
            case KING: gen_piece<S, KING>(pos, s); break;
        }
    }
    const castling_rule* own_rules = &pos.castling.rules[pos.side * CASTLING_RULES_PER_SIDE];
    for (int i = 0; i < CASTLING_RULES_PER_SIDE; ++i) gen_castle<S>(pos, own_rules[i]);
    gen_en_passant<S>(pos);
}


// The captures, en passant and promotions (quiet ones too) of the side to move, pawns first.
template <class S>
inline void noisy_moves(position& pos) {
    const piece_list& pawns = pos.piecelist[pos.side][PAWN];
    for (int i = 0; i < pawns.count; ++i) {
        const int s = pawns.squares[i];
        const int col = square_col[s];
        if (pos.side == LIGHT) {
            if (col != 0 && pos.color[s - 11] == DARK) push<S>(pos, s, s - 11, PAWN_CAPTURE);
            if (col != LAST_FILE && pos.color[s - 9] == DARK) push<S>(pos, s, s - 9, PAWN_CAPTURE);
            if (square_row[s] == 1 && pos.color[s - 10] == EMPTY) push<S>(pos, s, s - 10, PAWN_STEP);
        } else {
            if (col != 0 && pos.color[s + 9] == LIGHT) push<S>(pos, s, s + 9, PAWN_CAPTURE);
            if (col != LAST_FILE && pos.color[s + 11] == LIGHT) push<S>(pos, s, s + 11, PAWN_CAPTURE);
            if (square_row[s] == 6 && pos.color[s + 10] == EMPTY) push<S>(pos, s, s + 10, PAWN_STEP);
        }
    }
    gen_kinds_captures<S>(pos, std::integer_sequence<int, KNIGHT, BISHOP, ROOK, ARCHBISHOP, CHANCELLOR, QUEEN, KING>{});
    gen_en_passant<S>(pos);
}


// The moves that noisy_moves leaves out: steps onto empty squares that do not promote, and
// castling, square by square like all_moves.
template <class S>
inline void quiet_moves(position& pos) {
    for (square_set own = pos.color_sets[pos.side]; own != 0; own &= own - 1) {
        const int s = lowest_square(own);
        switch (pos.piece[s]) {
            case PAWN:
                if (pos.side == LIGHT)
                    gen_quiet_pawn<S>(pos, s, -FILES, s >= LIGHT_PAWN_START_MIN);
                else
                    gen_quiet_pawn<S>(pos, s, FILES, s < DARK_PAWN_START_MAX);
                break;
            case KNIGHT: gen_quiet_piece<S, KNIGHT>(pos, s); break;
            case BISHOP: gen_quiet_piece<S, BISHOP>(pos, s); break;
            case ROOK: gen_quiet_piece<S, ROOK>(pos, s); break;
            case ARCHBISHOP: gen_quiet_piece<S, ARCHBISHOP>(pos, s); break;
            case CHANCELLOR: gen_quiet_piece<S, CHANCELLOR>(pos, s); break;
            case QUEEN: gen_quiet_piece<S, QUEEN>(pos, s); break;
            case KING: gen_quiet_piece<S, KING>(pos, s); break;
        }
    }
    const castling_rule* own_rules = &pos.castling.rules[pos.side * CASTLING_RULES_PER_SIDE];
    for (int i = 0; i < CASTLING_RULES_PER_SIDE; ++i) gen_castle<S>(pos, own_rules[i]);
}

}  // namespace generation
