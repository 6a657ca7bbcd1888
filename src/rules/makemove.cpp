// Make and take back: every derived table is updated in step with the board, and a move that
// leaves the own king attacked is taken back at once.
#include "rules/makemove.h"

#include <cstdio>
#include <cstdlib>

#include "rules/attacks.h"
#include "rules/keys.h"
#include "rules/position.h"

namespace {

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

// Closes the last record of a move or pass: one ply back, and the fields start_record kept restored.
const history_record& restore_record() {
    --ply;
    --game_ply;
    const history_record& h = game_history[game_ply];
    dynhash = h.dynhash;
    pawn_dynhash = h.pawn_dynhash;
    ep_square = h.ep_square;
    fifty_count = h.fifty_count;
    move_top = h.move_top;
    side = h.mover;
    other_side = h.mover ^ 1;
    position_serial = h.serial;
    return h;
}

// Hands the turn to the other side in a new position, one ply further.
inline void pass_turn() {
    side ^= 1;
    other_side ^= 1;
    dynhash ^= hash_side_key;
    ++ply;
    ++game_ply;
    new_position_serial();
}

// Whether the king may castle by rule r: not in check, the squares between empty, its path not attacked.
inline bool castling_allowed(const castling_rule& r) {
    if (is_attacked(king_square[side], other_side)) return false;
    for (int i = 0; i < r.empty_count; ++i)
        if (color[r.empty[i]] != EMPTY) return false;
    for (int sq : r.path)
        if (is_attacked(sq, other_side)) return false;
    return true;
}

// Whether a move with these bits and this captured piece changes the material sums: a capture, en
// passant or a promotion.
inline bool changes_material(int bits, int captured) {
    return captured != EMPTY || (bits & (MOVE_EP | MOVE_PROMOTE));
}

// Whether it changes a rear-most pawn row: a pawn move (en passant and promotions included) or the
// capture of a pawn (see update_pawn_ranks).
inline bool changes_pawn_ranks(int bits, int captured) {
    return captured == PAWN || (bits & (MOVE_PAWN | MOVE_EP | MOVE_PROMOTE));
}

// Keeps in the record what the move changes and takeback cannot recompute; the material sums and
// the pawn rows only when the move changes them.
inline void record_move_fields(history_record& h, int bits, int captured, int file_from, int file_to) {
    h.captured = captured;
    h.castle_rights = castle_rights;
    if (changes_material(bits, captured)) {
        h.piece_material[0] = piece_material[0];
        h.piece_material[1] = piece_material[1];
        h.pawn_material[0] = pawn_material[0];
        h.pawn_material[1] = pawn_material[1];
    }
    if (changes_pawn_ranks(bits, captured)) {
        h.pawn_rank_from = static_cast<int8_t>(pawn_rank[side][file_from + 1]);
        h.pawn_rank_to = static_cast<int8_t>(pawn_rank[side][file_to + 1]);
        h.pawn_rank_other_to = static_cast<int8_t>(pawn_rank[other_side][file_to + 1]);
    }
}

// Moves the castling rook of rule r from its corner to its square beside the king.
inline void move_castling_rook(const castling_rule& r) {
    const int from = r.rook_from;
    const int to = r.rook_to;
    color[to] = color[from];
    piece[to] = piece[from];
    piecelist_move(from, to, side, ROOK);
    dynhash ^= piece_key(to, ROOK, side) ^ piece_key(from, ROOK, side);
    color[from] = EMPTY;
    piece[from] = EMPTY;
}

// Clears the old en passant square and sets a new one after a double step that can be taken.
inline void update_ep_square(int bits, int to) {
    if (ep_square != NO_SQUARE) {
        dynhash ^= hash_ep_keys[ep_square];
        ep_square = NO_SQUARE;
    }
    if (bits & MOVE_PAWN2) {
        ep_square = ep_capturable(side == LIGHT ? to + FILES : to - FILES);
        if (ep_square != NO_SQUARE) dynhash ^= hash_ep_keys[ep_square];
    }
}

// Takes the captured piece off square `to`: keys, material and its list.
inline void remove_captured(int to, int captured) {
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

// Moves the mover from `from` to `to`, as the promotion piece when it promotes; keys and lists follow.
inline void place_mover(int from, int to, int promote, int bits) {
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
}

// The square of the pawn that an en passant capture onto `to` takes.
inline int ep_victim_square(int to) { return side == LIGHT ? to + FILES : to - FILES; }

// Takes the pawn captured en passant off the board.
inline void remove_ep_victim(int to) {
    const int c = ep_victim_square(to);
    const uint64_t k = piece_key(c, PAWN, other_side);
    dynhash ^= k;
    pawn_dynhash ^= k;
    piecelist_remove(c, other_side, PAWN);
    color[c] = EMPTY;
    piece[c] = EMPTY;
    pawn_material[other_side] -= piece_value[PAWN];
}

// Recomputes the rear-most pawn rows of the files a pawn left, entered or lost a pawn on.
inline void update_pawn_ranks(int bits, int captured, int file_from, int file_to, int to) {
    if (bits & MOVE_PROMOTE) {
        update_pawn_rank(side, file_from, 0, 1);
    } else if (bits & MOVE_PAWN) {
        update_pawn_rank(side, file_to, to, 0);
        if (bits & MOVE_CAPTURE) update_pawn_rank(side, file_from, 0, 1);
    }
    if (captured == PAWN || (bits & MOVE_EP)) update_pawn_rank(other_side, file_to, 0, 1);
}

// Puts back what record_move_fields kept: castling rights, pawn rows and material.
inline void restore_move_fields(const history_record& h, int from, int to, int bits) {
    castle_rights = h.castle_rights;
    if (changes_pawn_ranks(bits, h.captured)) {
        pawn_rank[side][square_col[from] + 1] = h.pawn_rank_from;
        pawn_rank[side][square_col[to] + 1] = h.pawn_rank_to;
        pawn_rank[other_side][square_col[to] + 1] = h.pawn_rank_other_to;
    }
    if (changes_material(bits, h.captured)) {
        piece_material[0] = h.piece_material[0];
        piece_material[1] = h.piece_material[1];
        pawn_material[0] = h.pawn_material[0];
        pawn_material[1] = h.pawn_material[1];
    }
}

// Moves the mover back from `to` to `from`, as a pawn again when it promoted.
inline void put_back_mover(int from, int to, int promote, int bits) {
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
}

// Empties `to`, or puts the captured piece back there.
inline void put_back_captured(const history_record& h, int to, int bits) {
    if (!(bits & MOVE_CAPTURE) || (bits & MOVE_EP)) {
        color[to] = EMPTY;
        piece[to] = EMPTY;
        board2pl[to] = -1;
    } else {
        color[to] = other_side;
        piece[to] = h.captured;
        piecelist_append(to, other_side, h.captured);
    }
}

// Moves the castling rook of the king's destination `to` back to its corner; an unknown one is fatal.
inline void put_back_castling_rook(int to) {
    const castling_rule* r = castling_rule_for(to);
    if (r == nullptr) {
        std::printf("castling error!\n");
        std::exit(1);
    }
    const int home = r->rook_from;
    const int now = r->rook_to;
    color[home] = side;
    piece[home] = ROOK;
    piecelist_move(now, home, side, ROOK);
    color[now] = EMPTY;
    piece[now] = EMPTY;
}

// Puts the pawn captured en passant back.
inline void put_back_ep_victim(int to) {
    const int c = ep_victim_square(to);
    piecelist_append(c, other_side, PAWN);
    color[c] = other_side;
    piece[c] = PAWN;
}

}  // namespace

// The skipped square, when a pawn of the side to move after the double step stands beside the pawn.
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

// The key after m: the side to move, the en passant squares, the mover, the captured piece and the rook.
uint64_t key_after_move(move m) {
    const int from = move_from(m);
    const int to = move_to(m);
    const int bits = move_bits(m);
    const int mover = piece[from];
    uint64_t key = dynhash ^ hash_side_key ^ piece_key(from, mover, side);
    key ^= piece_key(to, (bits & MOVE_PROMOTE) ? move_promote(m) : mover, side);
    if (piece[to] != EMPTY) key ^= piece_key(to, piece[to], other_side);
    if (ep_square != NO_SQUARE) key ^= hash_ep_keys[ep_square];
    if (bits & MOVE_EP) key ^= piece_key(ep_victim_square(to), PAWN, other_side);
    if (bits & MOVE_PAWN2) {
        const int skipped = ep_capturable(side == LIGHT ? to + FILES : to - FILES);
        if (skipped != NO_SQUARE) key ^= hash_ep_keys[skipped];
    }
    if (bits & MOVE_CASTLE) {
        const castling_rule* r = castling_rule_for(to);
        if (r != nullptr) key ^= piece_key(r->rook_from, ROOK, side) ^ piece_key(r->rook_to, ROOK, side);
    }
    return key;
}

// The slot changes that making and taking back m leaves in the piece lists.
void reorder_lists_as_made(move m) {
    const int from = move_from(m);
    const int to = move_to(m);
    const int bits = move_bits(m);
    if (bits & MOVE_EP) {
        piecelist_swap_with_last(ep_victim_square(to), other_side, PAWN);
    } else if (piece[to] != EMPTY) {
        piecelist_swap_with_last(to, other_side, piece[to]);
    }
    if (bits & MOVE_PROMOTE) piecelist_swap_with_last(from, side, PAWN);
}

// Debug hook called around makemove; does nothing.
void check_hook_move(const char*, move) {}

// Debug hook called around makemove and takeback; does nothing.
void check_hook(const char*) {}

// Plays m, updating every derived table; takes it back and returns 0 when it leaves the own king attacked.
int makemove(move m) {
    check_hook_move("voor makemove", m);
    const int from = move_from(m);
    const int to = move_to(m);
    const int promote = move_promote(m);
    const int bits = move_bits(m);
    const castling_rule* castle = (bits & MOVE_CASTLE) ? castling_rule_for(to) : nullptr;
    if (castle && !castling_allowed(*castle)) return 0;

    // A move that is not the king's and not en passant can only expose the king along a line
    // through its from-square, unless the king was in check already.
    const bool full_test = castle || piece[from] == KING || (bits & MOVE_EP) || side_to_move_in_check();

    const int captured = piece[to];
    const int file_from = square_col[from];
    const int file_to = square_col[to];
    record_move_fields(start_record(m), bits, captured, file_from, file_to);

    if (castle) move_castling_rook(*castle);
    castle_rights &= castle_rights_mask[from] & castle_rights_mask[to];
    update_ep_square(bits, to);
    fifty_count = (bits & (MOVE_CAPTURE | MOVE_PAWN)) ? 0 : fifty_count + 1;
    if (captured != EMPTY) remove_captured(to, captured);
    place_mover(from, to, promote, bits);
    if (bits & MOVE_EP) remove_ep_victim(to);
    if (piece[to] == KING || castle) king_square[side] = to;
    update_pawn_ranks(bits, captured, file_from, file_to, to);
    pass_turn();

    const int own_king = king_square[other_side];
    if (own_king != NO_SQUARE && (full_test ? is_attacked(own_king, side) : discovers_attack(own_king, from, side))) {
        takeback();
        return 0;
    }
    check_hook("na makemove");
    return 1;
}

// Restores the position before the last recorded move, or before the last pass.
void takeback() {
    check_hook("voor takeback");
    if (game_history[game_ply - 1].m == NULL_MOVE) {
        unmake_null_move();
        return;
    }
    const history_record& h = restore_record();
    const int from = move_from(h.m);
    const int to = move_to(h.m);
    const int promote = move_promote(h.m);
    const int bits = move_bits(h.m);
    restore_move_fields(h, from, to, bits);
    put_back_mover(from, to, promote, bits);
    put_back_captured(h, to, bits);
    if (bits & MOVE_CASTLE) put_back_castling_rook(to);
    if (bits & MOVE_EP) put_back_ep_victim(to);
    check_hook("na takeback");
}

// Made and taken back at once.
bool is_legal_here(move m) {
    if (!makemove(m)) return false;
    takeback();
    return true;
}

// Passes the turn: no piece moves, the en passant square lapses, the fifty-move count goes on.
void make_null_move() {
    start_record(NULL_MOVE);
    ++fifty_count;
    if (ep_square != NO_SQUARE) {
        dynhash ^= hash_ep_keys[ep_square];
        ep_square = NO_SQUARE;
    }
    ++null_nesting;
    pass_turn();
}

// Takes back the last pass.
void unmake_null_move() {
    restore_record();
    --null_nesting;
}
