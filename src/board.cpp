// Position state, attack detection, move generation, make / take back, perft and move listings.
#include "board.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "hash.h"
#include "notation.h"
#include "search.h"

int color[SQUARES];
int piece[SQUARES];
int side;
int other_side;
int castle_rights;
int ep_square = NO_SQUARE;
int fifty_count;
int king_square[2] = {NO_SQUARE, NO_SQUARE};
uint64_t dynhash;
uint64_t pawn_dynhash;
int ply;
int game_ply;
int piece_material[2];
int pawn_material[2];
int pawn_rank[2][12];
piece_list piecelist[2][PIECE_KINDS];
int board2pl[SQUARES];
int null_nesting;
uint64_t position_serial;

move_entry move_stack[MOVE_STACK_SIZE];
int move_top;
history_record game_history[GAME_HISTORY_SIZE];

namespace {

constexpr int PROMOTION_SCORE_BASE = 1000000;
constexpr int PROMOTION_SCORE_STEP = 10;
constexpr int GOOD_CAPTURE_BASE = 1000000;
constexpr int BAD_CAPTURE_BASE = -10000000;
constexpr int KILLER1_SCORE = 500000;
constexpr int KILLER2_SCORE = 400000;

constexpr int LIGHT_PAWN_START_MIN = 60;  // row 6 (rank 2)
constexpr int DARK_PAWN_START_MAX = 20;   // row 1 (rank 7)
constexpr int LAST_FILE = FILES - 1;

constexpr int DIAGONAL_STEPS[4] = {-13, -11, 11, 13};
constexpr int LINE_STEPS[4] = {-12, -1, 1, 12};

constexpr int LIGHT_EP_ROW = 2;  // the square a DARK pawn skipped, captured by LIGHT
constexpr int DARK_EP_ROW = 5;

// The castling moves: king and rook squares, squares that must be empty and the king's path.
struct castling_rule {
    int king_to;
    int rook_from;
    int rook_to;
    int empty[4];
    int empty_count;
    int path[3];
};
constexpr castling_rule castling_rules[4] = {
    {SQ_I1, SQ_J1, SQ_H1, {SQ_G1, SQ_H1, SQ_I1, 0}, 3, {SQ_G1, SQ_H1, SQ_I1}},
    {SQ_C1, SQ_A1, SQ_D1, {SQ_E1, SQ_D1, SQ_C1, SQ_B1}, 4, {SQ_E1, SQ_D1, SQ_C1}},
    {SQ_I8, SQ_J8, SQ_H8, {SQ_G8, SQ_H8, SQ_I8, 0}, 3, {SQ_G8, SQ_H8, SQ_I8}},
    {SQ_C8, SQ_A8, SQ_D8, {SQ_E8, SQ_D8, SQ_C8, SQ_B8}, 4, {SQ_E8, SQ_D8, SQ_C8}},
};

// The castling rule whose king destination is `to`, or nullptr.
const castling_rule* castling_rule_for(int to) {
    for (const castling_rule& r : castling_rules)
        if (r.king_to == to) return &r;
    return nullptr;
}

bool is_piece(int s, int c, int p) { return color[s] == c && piece[s] == p; }

uint64_t serial_counter;

// Mailbox step from the first square towards the second when they share a line or diagonal, else 0.
constexpr std::array<std::array<int8_t, SQUARES>, SQUARES> ray_step = [] {
    std::array<std::array<int8_t, SQUARES>, SQUARES> t{};
    for (int a = 0; a < SQUARES; ++a) {
        for (int b = 0; b < SQUARES; ++b) {
            const int dr = b / FILES - a / FILES;
            const int dc = b % FILES - a % FILES;
            if (a == b) continue;
            const int sr = (dr > 0) - (dr < 0);
            const int sc = (dc > 0) - (dc < 0);
            if (dr == 0 || dc == 0 || dr == dc || dr == -dc) t[a][b] = static_cast<int8_t>(sr * MAILBOX_WIDTH + sc);
        }
    }
    return t;
}();

// Whether the side to move at each game_ply was in check, for the position with the recorded serial.
uint64_t check_known_serial[GAME_HISTORY_SIZE];
bool check_known_value[GAME_HISTORY_SIZE];

// Whether the side to move is in check now, computed once per position.
bool side_to_move_in_check() {
    if (check_known_serial[game_ply] != position_serial) {
        check_known_serial[game_ply] = position_serial;
        check_known_value[game_ply] = side_in_check(side) != 0;
    }
    return check_known_value[game_ply];
}

// Whether vacating `from` opens a line from king square k to a slider of by_side.
bool discovers_attack(int k, int from, int by_side) {
    const int d = ray_step[k][from];
    if (d == 0) return false;
    const int s = first_occupied_from(k, d);
    if (s < 0 || color[s] != by_side) return false;
    const bool diagonal = d == 11 || d == -11 || d == 13 || d == -13;
    return diagonal ? moves_diagonally(piece[s]) : moves_along_lines(piece[s]);
}

// Opens the record of a move or pass with the fields that both keep.
history_record& start_record(move m) {
    history_record& h = game_history[game_ply];
    h.m = m;
    h.mover = side;
    h.serial = position_serial;
    h.dynhash = dynhash;
    h.pawn_dynhash = pawn_dynhash;
    h.ep_square = ep_square;
    h.fifty_count = fifty_count;
    h.move_top = move_top;
    return h;
}

}  // namespace

void new_position_serial() { position_serial = ++serial_counter; }

// ---------------------------------------------------------------- derived tables

// Material sums of both sides from the board (the king counts in piece_material).
void init_material() {
    piece_material[LIGHT] = piece_material[DARK] = 0;
    pawn_material[LIGHT] = pawn_material[DARK] = 0;
    for (int s = 0; s < SQUARES; ++s) {
        if (color[s] == EMPTY) continue;
        if (piece[s] == PAWN)
            pawn_material[color[s]] += piece_value[PAWN];
        else
            piece_material[color[s]] += piece_value[piece[s]];
    }
}

// Rear-most pawn row of every file and side, from the board.
void init_pawn_rank() {
    for (int f = 0; f < 12; ++f) {
        pawn_rank[LIGHT][f] = 0;
        pawn_rank[DARK][f] = 7;
    }
    for (int s = 0; s < SQUARES; ++s) {
        if (piece[s] != PAWN) continue;
        const int f = square_col[s] + 1;
        const int r = square_row[s];
        if (color[s] == LIGHT) {
            if (r > pawn_rank[LIGHT][f]) pawn_rank[LIGHT][f] = r;
        } else if (r < pawn_rank[DARK][f]) {
            pawn_rank[DARK][f] = r;
        }
    }
}

// Recomputes pawn_rank[s][file + 1], scanning from the side's second rank forward.
void update_pawn_rank(int s, int file, int limit_square, int whole_file) {
    if (s == LIGHT) {
        const int bound = whole_file ? file + 10 : limit_square;
        for (int sq = file + 60; sq >= bound; sq -= 10) {
            if (piece[sq] == PAWN && color[sq] == LIGHT) {
                pawn_rank[LIGHT][file + 1] = square_row[sq];
                return;
            }
        }
        pawn_rank[LIGHT][file + 1] = 0;
    } else {
        const int bound = whole_file ? file + 60 : limit_square;
        for (int sq = file + 10; sq <= bound; sq += 10) {
            if (piece[sq] == PAWN && color[sq] == DARK) {
                pawn_rank[DARK][file + 1] = square_row[sq];
                return;
            }
        }
        pawn_rank[DARK][file + 1] = 7;
    }
}

// Appends square s to the list of side c, kind p.
void piecelist_append(int s, int c, int p) {
    piece_list& l = piecelist[c][p];
    l.squares[l.count] = static_cast<int8_t>(s);
    board2pl[s] = l.count;
    ++l.count;
}

// Removes square s from its list; the last entry fills the gap.
void piecelist_remove(int s, int c, int p) {
    piece_list& l = piecelist[c][p];
    --l.count;
    const int last = l.squares[l.count];
    l.squares[board2pl[s]] = static_cast<int8_t>(last);
    board2pl[last] = board2pl[s];
    board2pl[s] = -1;
}

// Moves a listed piece from `from` to `to`, keeping its slot.
void piecelist_move(int from, int to, int c, int p) {
    piecelist[c][p].squares[board2pl[from]] = static_cast<int8_t>(to);
    board2pl[to] = board2pl[from];
    board2pl[from] = -1;
}

// Empties every square and every piece list.
void clear_board() {
    for (int s = 0; s < SQUARES; ++s) {
        piece[s] = EMPTY;
        color[s] = EMPTY;
        board2pl[s] = -1;
    }
    for (auto& lists : piecelist)
        for (piece_list& l : lists) l = piece_list{};
}

// ---------------------------------------------------------------- attacks

// Whether any piece of by_side attacks `square`.
int is_attacked(int square, int by_side) {
    const int col = square_col[square];
    if (by_side == LIGHT) {
        if (square_row[square] != 7) {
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

// ---------------------------------------------------------------- generation

namespace {

// Appends one move; with SCORED its ordering score is computed as well.
template <bool SCORED>
inline void push_one(int from, int to, int promote, int bits) {
    move_entry& e = move_stack[move_top++];
    e.m = make_move_value(from, to, promote, bits);
    if constexpr (SCORED) {
        if (color[to] != EMPTY) {
            const int v = see(e.m);
            e.score = v >= 0 ? v + GOOD_CAPTURE_BASE : v + BAD_CAPTURE_BASE;
        } else if (e.m == killer1[game_ply]) {
            e.score = KILLER1_SCORE;
        } else if (e.m == killer2[game_ply]) {
            e.score = KILLER2_SCORE;
        } else {
            e.score = historyheuristic[side][piece[from]][to];
        }
    } else {
        e.score = 0;
    }
}

// Appends the six promotions of a pawn move, skipping a kind whose piece list is full.
inline void push_promotions_impl(int from, int to, int bits) {
    for (int p = KNIGHT; p <= QUEEN; ++p) {
        if (piecelist[side][p].count >= PIECELIST_SLOTS) continue;
        move_entry& e = move_stack[move_top++];
        e.m = make_move_value(from, to, p, bits | MOVE_PROMOTE);
        e.score = PROMOTION_SCORE_BASE + PROMOTION_SCORE_STEP * p;
    }
}

template <bool SCORED>
inline void push(int from, int to, int bits) {
    if ((bits & MOVE_PAWN) && (square_row[to] == 0 || square_row[to] == 7)) {
        push_promotions_impl(from, to, bits);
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

template <bool SCORED, bool CAPTURES_ONLY>
inline void gen_piece(int s, int p) {
    gen_piece_directions<SCORED, CAPTURES_ONLY>(s, p);
    if (p == ARCHBISHOP || p == CHANCELLOR) gen_piece_directions<SCORED, CAPTURES_ONLY>(s, KNIGHT);
}

// The castling candidate of one rule, when the right is held and king and rook stand at home.
template <bool SCORED>
inline void gen_castle(int right, int king_from, const castling_rule& r) {
    if (!(castle_rights & right) || color[r.king_to] != EMPTY) return;
    if (!is_piece(king_from, side, KING) || !is_piece(r.rook_from, side, ROOK)) return;
    push_one<SCORED>(king_from, r.king_to, 0, MOVE_CASTLE);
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

constexpr int PAWN_CAPTURE = MOVE_PAWN | MOVE_CAPTURE;
constexpr int PAWN_STEP = MOVE_PAWN;
constexpr int PAWN_DOUBLE = MOVE_PAWN | MOVE_PAWN2;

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
    if (side == LIGHT) {
        gen_castle<SCORED>(CASTLE_LIGHT_KING, SQ_F1, castling_rules[0]);
        gen_castle<SCORED>(CASTLE_LIGHT_QUEEN, SQ_F1, castling_rules[1]);
    } else {
        gen_castle<SCORED>(CASTLE_DARK_KING, SQ_F8, castling_rules[2]);
        gen_castle<SCORED>(CASTLE_DARK_QUEEN, SQ_F8, castling_rules[3]);
    }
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

// Appends one move with its score, or the six promotions for a pawn move onto the last rank.
void push_move(int from, int to, int bits) { push<true>(from, to, bits); }

// Appends the six promotions of a pawn move.
void push_promotions(int from, int to, int bits) { push_promotions_impl(from, to, bits); }

// ---------------------------------------------------------------- making moves

// The square a pawn just skipped, if a pawn of the side now to move can take en passant there.
int ep_capturable(int square) {
    const int col = square_col[square];
    if (square_row[square] == LIGHT_EP_ROW) {
        if (col != 0 && is_piece(square + 9, LIGHT, PAWN)) return square;
        if (col != LAST_FILE && is_piece(square + 11, LIGHT, PAWN)) return square;
        return NO_SQUARE;
    }
    if (col != 0 && is_piece(square - 11, DARK, PAWN)) return square;
    if (col != LAST_FILE && is_piece(square - 9, DARK, PAWN)) return square;
    return NO_SQUARE;
}

// Debug hook called around makemove; does nothing.
void check_hook_move(const char*, move) {}

// Debug hook called around makemove and takeback; does nothing.
void check_hook(const char*) {}

// Plays a generated move; returns 0 and leaves the position unchanged when it is illegal.
int makemove(move m) {
    check_hook_move("voor makemove", m);
    const int from = move_from(m);
    const int to = move_to(m);
    const int promote = move_promote(m);
    const int bits = move_bits(m);
    const castling_rule* castle = nullptr;

    if (bits & MOVE_CASTLE) {
        if (is_attacked(king_square[side], other_side)) return 0;
        castle = castling_rule_for(to);
        for (int i = 0; i < castle->empty_count; ++i)
            if (color[castle->empty[i]] != EMPTY) return 0;
        for (int sq : castle->path)
            if (is_attacked(sq, other_side)) return 0;
    }

    // A move that is not the king's and not en passant can only expose the king along a line
    // through its from-square, unless the king was in check already.
    const bool full_test = castle || piece[from] == KING || (bits & MOVE_EP) || side_to_move_in_check();

    history_record& h = start_record(m);
    const int captured = piece[to];
    h.captured = captured;
    h.castle_rights = castle_rights;
    h.piece_material[0] = piece_material[0];
    h.piece_material[1] = piece_material[1];
    h.pawn_material[0] = pawn_material[0];
    h.pawn_material[1] = pawn_material[1];
    const int file_from = square_col[from];
    const int file_to = square_col[to];
    h.pawn_rank_from = static_cast<int8_t>(pawn_rank[side][file_from + 1]);
    h.pawn_rank_to = static_cast<int8_t>(pawn_rank[side][file_to + 1]);
    h.pawn_rank_other_to = static_cast<int8_t>(pawn_rank[other_side][file_to + 1]);

    if (castle) {
        const int r = castle->rook_from;
        const int q = castle->rook_to;
        color[q] = color[r];
        piece[q] = piece[r];
        board2pl[q] = board2pl[r];
        piecelist[side][ROOK].squares[board2pl[q]] = static_cast<int8_t>(q);
        board2pl[r] = -1;
        dynhash ^= piece_key(q, ROOK, side) ^ piece_key(r, ROOK, side);
        color[r] = EMPTY;
        piece[r] = EMPTY;
    }

    castle_rights &= castle_rights_mask[from] & castle_rights_mask[to];

    if (ep_square != NO_SQUARE) {
        dynhash ^= hash_ep_keys[ep_square];
        ep_square = NO_SQUARE;
    }
    if (bits & MOVE_PAWN2) {
        ep_square = ep_capturable(side == LIGHT ? to + 10 : to - 10);
        if (ep_square != NO_SQUARE) dynhash ^= hash_ep_keys[ep_square];
    }

    fifty_count = (bits & (MOVE_CAPTURE | MOVE_PAWN)) ? 0 : fifty_count + 1;

    if (captured != EMPTY) {
        const uint64_t k = piece_key(to, captured, other_side);
        dynhash ^= k;
        if (captured == PAWN) {
            pawn_dynhash ^= k;
            pawn_material[other_side] -= piece_value[PAWN];
        } else {
            piece_material[other_side] -= piece_value[captured];
        }
        piecelist_remove(to, other_side, captured);
    }

    const int mover = piece[from];
    color[to] = side;
    if (bits & MOVE_PROMOTE) {
        piece[to] = promote;
        pawn_material[side] -= piece_value[PAWN];
        piece_material[side] += piece_value[promote];
        piecelist_append(to, side, promote);
        piecelist_remove(from, side, PAWN);
    } else {
        piece[to] = mover;
        piecelist_move(from, to, side, mover);
    }

    dynhash ^= piece_key(to, piece[to], side) ^ piece_key(from, mover, side);
    if (piece[to] == PAWN) pawn_dynhash ^= piece_key(to, PAWN, side);
    if (mover == PAWN) pawn_dynhash ^= piece_key(from, PAWN, side);
    color[from] = EMPTY;
    piece[from] = EMPTY;
    board2pl[from] = -1;

    if (bits & MOVE_EP) {
        const int c = side == LIGHT ? to + 10 : to - 10;
        const uint64_t k = piece_key(c, PAWN, other_side);
        dynhash ^= k;
        pawn_dynhash ^= k;
        piecelist_remove(c, other_side, PAWN);
        color[c] = EMPTY;
        piece[c] = EMPTY;
        pawn_material[other_side] -= piece_value[PAWN];
    }

    if (piece[to] == KING || castle) king_square[side] = to;

    if (bits & MOVE_PROMOTE) {
        update_pawn_rank(side, file_from, 0, 1);
    } else if (bits & MOVE_PAWN) {
        update_pawn_rank(side, file_to, to, 0);
        if (bits & MOVE_CAPTURE) update_pawn_rank(side, file_from, 0, 1);
    }
    if (captured == PAWN || (bits & MOVE_EP)) update_pawn_rank(other_side, file_to, 0, 1);

    side ^= 1;
    other_side ^= 1;
    dynhash ^= hash_side_key;
    ++ply;
    ++game_ply;
    new_position_serial();

    const int own_king = king_square[other_side];
    if (own_king != NO_SQUARE && (full_test ? is_attacked(own_king, side) : discovers_attack(own_king, from, side))) {
        takeback();
        return 0;
    }
    check_hook("na makemove");
    return 1;
}

// Undoes the last recorded move (or pass).
void takeback() {
    check_hook("voor takeback");
    if (game_history[game_ply - 1].m == NULL_MOVE) {
        unmake_null_move();
        return;
    }
    --ply;
    --game_ply;
    const history_record& h = game_history[game_ply];
    side = h.mover;
    other_side = h.mover ^ 1;
    position_serial = h.serial;
    const int from = move_from(h.m);
    const int to = move_to(h.m);
    const int promote = move_promote(h.m);
    const int bits = move_bits(h.m);

    dynhash = h.dynhash;
    pawn_dynhash = h.pawn_dynhash;
    ep_square = h.ep_square;
    fifty_count = h.fifty_count;
    castle_rights = h.castle_rights;
    move_top = h.move_top;
    pawn_rank[side][square_col[from] + 1] = h.pawn_rank_from;
    pawn_rank[side][square_col[to] + 1] = h.pawn_rank_to;
    pawn_rank[other_side][square_col[to] + 1] = h.pawn_rank_other_to;
    piece_material[0] = h.piece_material[0];
    piece_material[1] = h.piece_material[1];
    pawn_material[0] = h.pawn_material[0];
    pawn_material[1] = h.pawn_material[1];

    color[from] = side;
    if (bits & MOVE_PROMOTE) {
        piecelist_remove(to, side, promote);
        piecelist_append(from, side, PAWN);
        piece[from] = PAWN;
    } else {
        piece[from] = piece[to];
        piecelist_move(to, from, side, piece[from]);
    }

    if (piece[to] == KING || (bits & MOVE_CASTLE)) king_square[side] = from;

    if (!(bits & MOVE_CAPTURE) || (bits & MOVE_EP)) {
        color[to] = EMPTY;
        piece[to] = EMPTY;
        board2pl[to] = -1;
    } else {
        color[to] = other_side;
        piece[to] = h.captured;
        piecelist_append(to, other_side, h.captured);
    }

    if (bits & MOVE_CASTLE) {
        const castling_rule* r = castling_rule_for(to);
        if (r == nullptr) {
            std::printf("castling error!\n");
            std::exit(1);
        }
        const int home = r->rook_from;
        const int now = r->rook_to;
        color[home] = side;
        piece[home] = ROOK;
        board2pl[home] = board2pl[now];
        piecelist[side][ROOK].squares[board2pl[home]] = static_cast<int8_t>(home);
        color[now] = EMPTY;
        piece[now] = EMPTY;
        board2pl[now] = -1;
    }

    if (bits & MOVE_EP) {
        const int c = side == LIGHT ? to + 10 : to - 10;
        piecelist_append(c, other_side, PAWN);
        color[c] = other_side;
        piece[c] = PAWN;
    }
    check_hook("na takeback");
}

// Passes the turn, recording what unmake_null_move restores.
void make_null_move() {
    start_record(NULL_MOVE);
    ++ply;
    ++game_ply;
    side ^= 1;
    other_side ^= 1;
    ++fifty_count;
    dynhash ^= hash_side_key;
    if (ep_square != NO_SQUARE) {
        dynhash ^= hash_ep_keys[ep_square];
        ep_square = NO_SQUARE;
    }
    ++null_nesting;
    new_position_serial();
}

// Takes back a pass.
void unmake_null_move() {
    --game_ply;
    --null_nesting;
    --ply;
    const history_record& h = game_history[game_ply];
    dynhash = h.dynhash;
    pawn_dynhash = h.pawn_dynhash;
    ep_square = h.ep_square;
    fifty_count = h.fifty_count;
    move_top = h.move_top;
    side = h.mover;
    other_side = h.mover ^ 1;
    position_serial = h.serial;
}

// ---------------------------------------------------------------- perft and listings

// Counts the legal move paths of exactly `depth` plies, printing what `mode` asks for.
uint64_t perft(int depth, int mode, int root) {
    if (depth == 0) {
        if (mode == PERFT_LINES) print_game_line();
        return 1;
    }
    const int first = move_top;
    generate_moves_unscored();
    const int last = move_top;
    uint64_t total = 0;
    bool any_legal = false;
    for (int i = first; i < last; ++i) {
        const move m = move_stack[i].m;
        if (!makemove(m)) continue;
        any_legal = true;
        const uint64_t n = perft(depth - 1, mode, 0);
        if (mode == PERFT_SUBTOTALS && root) std::printf("move %s = %" PRIu64 "\n", move_to_text(m), n);
        total += n;
        takeback();
    }
    if (mode == PERFT_MATES && !any_legal) print_game_line();
    move_top = first;
    return total;
}

// Prints the moves of the game since the position was set up.
void print_game_line() {
    for (int i = 0; i < game_ply; ++i) std::printf("%s ", move_to_text(game_history[i].m));
    std::printf("\n");
}

// Prints every legal move (or capture) with its quiescence value and exchange value.
void list_moves(int captures_only) {
    const int first = move_top;
    if (captures_only)
        generate_captures();
    else
        generate_moves();
    const int last = move_top;
    int number = 0;
    for (int i = first; i < last; ++i) {
        const move m = move_stack[i].m;
        if (!makemove(m)) continue;
        ++number;
        std::printf("move %d %s", number, move_to_text(m));
        const int v = -quiesce(-INFINITE_SCORE, INFINITE_SCORE);
        std::printf("= quiesce=%d", v);
        takeback();
        std::printf("=see:%d\n", see(m));
    }
    move_top = first;
}
