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
history_record& start_record(position& pos, move m) {
    history_record& h = pos.game_history[pos.game_ply];
    h.m = m;
    h.mover = pos.side;
    h.serial = pos.position_serial;
    h.dynhash = pos.dynhash;
    h.pawn_dynhash = pos.pawn_dynhash;
    h.ep_square = pos.ep_square;
    h.fifty_count = pos.fifty_count;
    h.move_top = pos.move_top;
    return h;
}

// Closes the last record of a move or pass: one ply back, and the fields start_record kept restored.
const history_record& restore_record(position& pos) {
    --pos.ply;
    --pos.game_ply;
    const history_record& h = pos.game_history[pos.game_ply];
    pos.dynhash = h.dynhash;
    pos.pawn_dynhash = h.pawn_dynhash;
    pos.ep_square = h.ep_square;
    pos.fifty_count = h.fifty_count;
    pos.move_top = h.move_top;
    pos.side = h.mover;
    pos.other_side = h.mover ^ 1;
    pos.position_serial = h.serial;
    return h;
}

// Hands the turn to the other side in a new position, one ply further.
inline void pass_turn(position& pos) {
    pos.side ^= 1;
    pos.other_side ^= 1;
    pos.dynhash ^= hash_side_key;
    ++pos.ply;
    ++pos.game_ply;
    new_position_serial(pos);
}

// Whether the king may castle by rule r: not in check, the squares between empty, its path not attacked.
inline bool castling_allowed(const position& pos, const castling_rule& r) {
    if (is_attacked(pos, pos.king_square[pos.side], pos.other_side)) return false;
    if ((pos.occupied & r.must_be_empty) != 0) return false;
    for (square_set path = r.must_be_safe & ~square_bit(r.king_from); path != 0; path &= path - 1)
        if (is_attacked(pos, lowest_square(path), pos.other_side)) return false;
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
inline void record_move_fields(const position& pos, history_record& h, int bits, int captured, int file_from,
                               int file_to) {
    h.captured = captured;
    h.castle_rights = pos.castle_rights;
    if (changes_material(bits, captured)) {
        h.piece_material[0] = pos.piece_material[0];
        h.piece_material[1] = pos.piece_material[1];
        h.pawn_material[0] = pos.pawn_material[0];
        h.pawn_material[1] = pos.pawn_material[1];
    }
    if (changes_pawn_ranks(bits, captured)) {
        h.pawn_rank_from = static_cast<int8_t>(pos.pawn_rank[pos.side][file_from + 1]);
        h.pawn_rank_to = static_cast<int8_t>(pos.pawn_rank[pos.side][file_to + 1]);
        h.pawn_rank_other_to = static_cast<int8_t>(pos.pawn_rank[pos.other_side][file_to + 1]);
    }
}

// Lifts king and rook of side c off their squares and puts them on the others, each keeping its
// piece-list slot: castling, and its take-back with the squares swapped. King and rook may stand on
// each other's targets, or the king on its own.
inline void shift_castling_pieces(position& pos, int c, int king_from, int king_to, int rook_from, int rook_to) {
    const int king_slot = pos.board2pl[king_from];
    const int rook_slot = pos.board2pl[rook_from];
    for (int s : {king_from, rook_from}) {
        pos.color[s] = EMPTY;
        pos.piece[s] = EMPTY;
        pos.board2pl[s] = -1;
    }
    pos.color[king_to] = pos.color[rook_to] = c;
    pos.piece[king_to] = KING;
    pos.piece[rook_to] = ROOK;
    pos.board2pl[king_to] = king_slot;
    pos.board2pl[rook_to] = rook_slot;
    pos.piecelist[c][KING].squares[king_slot] = static_cast<int8_t>(king_to);
    pos.piecelist[c][ROOK].squares[rook_slot] = static_cast<int8_t>(rook_to);
    toggle_square_sets(pos, square_bit(king_from) ^ square_bit(king_to), c, KING);
    toggle_square_sets(pos, square_bit(rook_from) ^ square_bit(rook_to), c, ROOK);
    pos.king_square[c] = king_to;
}

// The keys of king and rook on their squares before and after castling by rule r.
inline uint64_t castling_key_change(const castling_rule& r, int c) {
    return piece_key(r.king_from, KING, c) ^ piece_key(r.king_to, KING, c) ^ piece_key(r.rook_from, ROOK, c) ^
           piece_key(r.rook_to, ROOK, c);
}

// Clears the old en passant square and sets a new one after a double step that can be taken.
inline void update_ep_square(position& pos, int bits, int to) {
    if (pos.ep_square != NO_SQUARE) {
        pos.dynhash ^= hash_ep_keys[pos.ep_square];
        pos.ep_square = NO_SQUARE;
    }
    if (bits & MOVE_PAWN2) {
        pos.ep_square = ep_capturable(pos, pos.side == LIGHT ? to + FILES : to - FILES);
        if (pos.ep_square != NO_SQUARE) pos.dynhash ^= hash_ep_keys[pos.ep_square];
    }
}

// Takes the captured piece off square `to`: keys, material and its list.
inline void remove_captured(position& pos, int to, int captured) {
    const uint64_t k = piece_key(to, captured, pos.other_side);
    pos.dynhash ^= k;
    if (captured == PAWN) {
        pos.pawn_dynhash ^= k;
        pos.pawn_material[pos.other_side] -= piece_value[PAWN];
    } else {
        pos.piece_material[pos.other_side] -= piece_value[captured];
    }
    piecelist_remove(pos, to, pos.other_side, captured);
}

// Moves the mover from `from` to `to`, as the promotion piece when it promotes; keys and lists follow.
inline void place_mover(position& pos, int from, int to, int promote, int bits) {
    const int mover = pos.piece[from];
    pos.color[to] = pos.side;
    if (bits & MOVE_PROMOTE) {
        pos.piece[to] = promote;
        pos.pawn_material[pos.side] -= piece_value[PAWN];
        pos.piece_material[pos.side] += piece_value[promote];
        piecelist_append(pos, to, pos.side, promote);
        piecelist_remove(pos, from, pos.side, PAWN);
    } else {
        pos.piece[to] = mover;
        piecelist_move(pos, from, to, pos.side, mover);
    }
    pos.dynhash ^= piece_key(to, pos.piece[to], pos.side) ^ piece_key(from, mover, pos.side);
    if (pos.piece[to] == PAWN) pos.pawn_dynhash ^= piece_key(to, PAWN, pos.side);
    if (mover == PAWN) pos.pawn_dynhash ^= piece_key(from, PAWN, pos.side);
    pos.color[from] = EMPTY;
    pos.piece[from] = EMPTY;
    pos.board2pl[from] = -1;
}

// The square of the pawn that an en passant capture onto `to` takes.
inline int ep_victim_square(const position& pos, int to) { return pos.side == LIGHT ? to + FILES : to - FILES; }

// Takes the pawn captured en passant off the board.
inline void remove_ep_victim(position& pos, int to) {
    const int c = ep_victim_square(pos, to);
    const uint64_t k = piece_key(c, PAWN, pos.other_side);
    pos.dynhash ^= k;
    pos.pawn_dynhash ^= k;
    piecelist_remove(pos, c, pos.other_side, PAWN);
    pos.color[c] = EMPTY;
    pos.piece[c] = EMPTY;
    pos.pawn_material[pos.other_side] -= piece_value[PAWN];
}

// Recomputes the rear-most pawn rows of the files a pawn left, entered or lost a pawn on.
inline void update_pawn_ranks(position& pos, int bits, int captured, int file_from, int file_to, int to) {
    if (bits & MOVE_PROMOTE) {
        update_pawn_rank(pos, pos.side, file_from, 0, 1);
    } else if (bits & MOVE_PAWN) {
        update_pawn_rank(pos, pos.side, file_to, to, 0);
        if (bits & MOVE_CAPTURE) update_pawn_rank(pos, pos.side, file_from, 0, 1);
    }
    if (captured == PAWN || (bits & MOVE_EP)) update_pawn_rank(pos, pos.other_side, file_to, 0, 1);
}

// Puts back what record_move_fields kept: castling rights, pawn rows and material.
inline void restore_move_fields(position& pos, const history_record& h, int from, int to, int bits) {
    pos.castle_rights = h.castle_rights;
    if (changes_pawn_ranks(bits, h.captured)) {
        pos.pawn_rank[pos.side][square_col[from] + 1] = h.pawn_rank_from;
        pos.pawn_rank[pos.side][square_col[to] + 1] = h.pawn_rank_to;
        pos.pawn_rank[pos.other_side][square_col[to] + 1] = h.pawn_rank_other_to;
    }
    if (changes_material(bits, h.captured)) {
        pos.piece_material[0] = h.piece_material[0];
        pos.piece_material[1] = h.piece_material[1];
        pos.pawn_material[0] = h.pawn_material[0];
        pos.pawn_material[1] = h.pawn_material[1];
    }
}

// Moves the mover back from `to` to `from`, as a pawn again when it promoted.
inline void put_back_mover(position& pos, int from, int to, int promote, int bits) {
    pos.color[from] = pos.side;
    if (bits & MOVE_PROMOTE) {
        piecelist_remove(pos, to, pos.side, promote);
        piecelist_append(pos, from, pos.side, PAWN);
        pos.piece[from] = PAWN;
    } else {
        pos.piece[from] = pos.piece[to];
        piecelist_move(pos, to, from, pos.side, pos.piece[from]);
    }
    if (pos.piece[to] == KING) pos.king_square[pos.side] = from;
}

// Empties `to`, or puts the captured piece back there.
inline void put_back_captured(position& pos, const history_record& h, int to, int bits) {
    if (!(bits & MOVE_CAPTURE) || (bits & MOVE_EP)) {
        pos.color[to] = EMPTY;
        pos.piece[to] = EMPTY;
        pos.board2pl[to] = -1;
    } else {
        pos.color[to] = pos.other_side;
        pos.piece[to] = h.captured;
        piecelist_append(pos, to, pos.other_side, h.captured);
    }
}

// Puts king and rook back where the castling of the record's move found them; an unknown castling is fatal.
inline void take_back_castling(position& pos, move m) {
    const castling_rule* r = castling_rule_for(pos.castling, move_to(m));
    if (r == nullptr) {
        std::printf("castling error!\n");
        std::exit(1);
    }
    shift_castling_pieces(pos, pos.side, r->king_to, r->king_from, r->rook_to, r->rook_from);
}

// Puts the pawn captured en passant back.
inline void put_back_ep_victim(position& pos, int to) {
    const int c = ep_victim_square(pos, to);
    piecelist_append(pos, c, pos.other_side, PAWN);
    pos.color[c] = pos.other_side;
    pos.piece[c] = PAWN;
}

}  // namespace

// The skipped square, when a pawn of the side to move after the double step stands beside the pawn.
int ep_capturable(const position& pos, int square) {
    const int col = square_col[square];
    if (square_row[square] == LIGHT_EP_ROW) {
        if (col != 0 && is_piece(pos, square + 9, LIGHT, PAWN)) return square;
        if (col != LAST_FILE && is_piece(pos, square + 11, LIGHT, PAWN)) return square;
        return NO_SQUARE;
    }
    if (col != 0 && is_piece(pos, square - 11, DARK, PAWN)) return square;
    if (col != LAST_FILE && is_piece(pos, square - 9, DARK, PAWN)) return square;
    return NO_SQUARE;
}

// The key after m: the side to move, the en passant squares, the mover, the captured piece and the rook.
uint64_t key_after_move(const position& pos, move m) {
    const int from = move_from(m);
    const int to = move_to(m);
    const int bits = move_bits(m);
    if (bits & MOVE_CASTLE) {
        const castling_rule* r = castling_rule_for(pos.castling, to);
        uint64_t key = pos.dynhash ^ hash_side_key;
        if (pos.ep_square != NO_SQUARE) key ^= hash_ep_keys[pos.ep_square];
        return r != nullptr ? key ^ castling_key_change(*r, pos.side) : key;
    }
    const int mover = pos.piece[from];
    uint64_t key = pos.dynhash ^ hash_side_key ^ piece_key(from, mover, pos.side);
    key ^= piece_key(to, (bits & MOVE_PROMOTE) ? move_promote(m) : mover, pos.side);
    if (pos.piece[to] != EMPTY) key ^= piece_key(to, pos.piece[to], pos.other_side);
    if (pos.ep_square != NO_SQUARE) key ^= hash_ep_keys[pos.ep_square];
    if (bits & MOVE_EP) key ^= piece_key(ep_victim_square(pos, to), PAWN, pos.other_side);
    if (bits & MOVE_PAWN2) {
        const int skipped = ep_capturable(pos, pos.side == LIGHT ? to + FILES : to - FILES);
        if (skipped != NO_SQUARE) key ^= hash_ep_keys[skipped];
    }
    return key;
}

// The slot changes that making and taking back m leaves in the piece lists.
void reorder_lists_as_made(position& pos, move m) {
    const int from = move_from(m);
    const int to = move_to(m);
    const int bits = move_bits(m);
    if (bits & MOVE_EP) {
        piecelist_swap_with_last(pos, ep_victim_square(pos, to), pos.other_side, PAWN);
    } else if (pos.piece[to] != EMPTY) {
        piecelist_swap_with_last(pos, to, pos.other_side, pos.piece[to]);
    }
    if (bits & MOVE_PROMOTE) piecelist_swap_with_last(pos, from, pos.side, PAWN);
}

// Debug hook called around makemove; does nothing.
void check_hook_move(const char*, move) {}

// Debug hook called around makemove and takeback; does nothing.
void check_hook(const char*) {}

namespace {

// Castles by the rule m names when it is allowed and leaves the king safe; returns 0 otherwise.
int make_castling(position& pos, move m) {
    const castling_rule* r = castling_rule_for(pos.castling, move_to(m));
    if (r == nullptr || !castling_allowed(pos, *r)) return 0;
    record_move_fields(pos, start_record(pos, m), MOVE_CASTLE, EMPTY, square_col[r->king_from],
                       square_col[r->king_to]);
    pos.castle_rights &= pos.castling.rights_kept[r->king_from] & pos.castling.rights_kept[r->rook_from];
    update_ep_square(pos, MOVE_CASTLE, r->king_to);
    ++pos.fifty_count;
    shift_castling_pieces(pos, pos.side, r->king_from, r->king_to, r->rook_from, r->rook_to);
    pos.dynhash ^= castling_key_change(*r, pos.side);
    pass_turn(pos);
    if (is_attacked(pos, pos.king_square[pos.other_side], pos.side)) {
        takeback(pos);
        return 0;
    }
    return 1;
}

}  // namespace

// Plays m, updating every derived table; takes it back and returns 0 when it leaves the own king attacked.
int makemove(position& pos, move m) {
    check_hook_move("voor makemove", m);
    const int from = move_from(m);
    const int to = move_to(m);
    const int promote = move_promote(m);
    const int bits = move_bits(m);
    if (bits & MOVE_CASTLE) return make_castling(pos, m);

    // A move that is not the king's and not en passant can only expose the king along a line
    // through its from-square, unless the king was in check already.
    const bool full_test = pos.piece[from] == KING || (bits & MOVE_EP) || side_to_move_in_check(pos);

    const int captured = pos.piece[to];
    const int file_from = square_col[from];
    const int file_to = square_col[to];
    record_move_fields(pos, start_record(pos, m), bits, captured, file_from, file_to);

    pos.castle_rights &= pos.castling.rights_kept[from] & pos.castling.rights_kept[to];
    update_ep_square(pos, bits, to);
    pos.fifty_count = (bits & (MOVE_CAPTURE | MOVE_PAWN)) ? 0 : pos.fifty_count + 1;
    if (captured != EMPTY) remove_captured(pos, to, captured);
    place_mover(pos, from, to, promote, bits);
    if (bits & MOVE_EP) remove_ep_victim(pos, to);
    if (pos.piece[to] == KING) pos.king_square[pos.side] = to;
    update_pawn_ranks(pos, bits, captured, file_from, file_to, to);
    pass_turn(pos);

    const int own_king = pos.king_square[pos.other_side];
    if (own_king != NO_SQUARE &&
        (full_test ? is_attacked(pos, own_king, pos.side) : discovers_attack(pos, own_king, from, pos.side))) {
        takeback(pos);
        return 0;
    }
    check_hook("na makemove");
    return 1;
}

// Restores the position before the last recorded move, or before the last pass.
void takeback(position& pos) {
    check_hook("voor takeback");
    if (pos.game_history[pos.game_ply - 1].m == NULL_MOVE) {
        unmake_null_move(pos);
        return;
    }
    const history_record& h = restore_record(pos);
    const int from = move_from(h.m);
    const int to = move_to(h.m);
    const int promote = move_promote(h.m);
    const int bits = move_bits(h.m);
    restore_move_fields(pos, h, from, to, bits);
    if (bits & MOVE_CASTLE) {
        take_back_castling(pos, h.m);
        return;
    }
    put_back_mover(pos, from, to, promote, bits);
    put_back_captured(pos, h, to, bits);
    if (bits & MOVE_EP) put_back_ep_victim(pos, to);
    check_hook("na takeback");
}

// Made and taken back at once.
bool is_legal_here(position& pos, move m) {
    if (!makemove(pos, m)) return false;
    takeback(pos);
    return true;
}

// Passes the turn: no piece moves, the en passant square lapses, the fifty-move count goes on.
void make_null_move(position& pos) {
    start_record(pos, NULL_MOVE);
    ++pos.fifty_count;
    if (pos.ep_square != NO_SQUARE) {
        pos.dynhash ^= hash_ep_keys[pos.ep_square];
        pos.ep_square = NO_SQUARE;
    }
    ++pos.null_nesting;
    pass_turn(pos);
}

// Takes back the last pass.
void unmake_null_move(position& pos) {
    restore_record(pos);
    --pos.null_nesting;
}
