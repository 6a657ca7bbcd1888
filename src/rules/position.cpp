// The upkeep of its derived tables: material, pawn ranks, piece lists and keys.
#include "rules/position.h"

#include <cstring>

#include "rules/keys.h"

namespace {

// Empties every square set.
void clear_square_sets(position& pos) {
    pos.occupied = 0;
    for (int c = LIGHT; c <= DARK; ++c)
        pos.color_sets[c] = pos.diagonal_movers[c] = pos.line_movers[c] = pos.knight_jumpers[c] = 0;
}

}  // namespace

// The next serial of this position.
void new_position_serial(position& pos) { pos.position_serial = ++pos.serial_counter; }

// Everything copied, then the generated moves pointed at the copy's own room.
void copy_position(position& to, const position& from, move_entry* moves) {
    to = from;
    to.move_stack = moves;
    to.move_top = 0;
}

// Material sums of both sides from the board (the king counts in piece_material).
void init_material(position& pos) {
    pos.piece_material[LIGHT] = pos.piece_material[DARK] = 0;
    pos.pawn_material[LIGHT] = pos.pawn_material[DARK] = 0;
    for (int s = 0; s < SQUARES; ++s) {
        if (pos.color[s] == EMPTY) continue;
        if (pos.piece[s] == PAWN)
            pos.pawn_material[pos.color[s]] += piece_value[PAWN];
        else
            pos.piece_material[pos.color[s]] += piece_value[pos.piece[s]];
    }
}

// Rear-most pawn row of every file and side, from the board.
void init_pawn_rank(position& pos) {
    for (int f = 0; f < PAWN_RANK_FILES; ++f) {
        pos.pawn_rank[LIGHT][f] = 0;
        pos.pawn_rank[DARK][f] = RANKS - 1;
    }
    for (int s = 0; s < SQUARES; ++s) {
        if (pos.piece[s] != PAWN) continue;
        const int f = square_col[s] + 1;
        const int r = square_row[s];
        if (pos.color[s] == LIGHT) {
            if (r > pos.pawn_rank[LIGHT][f]) pos.pawn_rank[LIGHT][f] = r;
        } else if (r < pos.pawn_rank[DARK][f]) {
            pos.pawn_rank[DARK][f] = r;
        }
    }
}

// Recomputes pawn_rank[s][file + 1], scanning from the side's second rank forward.
void update_pawn_rank(position& pos, int s, int file, int limit_square, int whole_file) {
    if (s == LIGHT) {
        const int bound = whole_file ? file + 10 : limit_square;
        for (int sq = file + 60; sq >= bound; sq -= 10) {
            if (pos.piece[sq] == PAWN && pos.color[sq] == LIGHT) {
                pos.pawn_rank[LIGHT][file + 1] = square_row[sq];
                return;
            }
        }
        pos.pawn_rank[LIGHT][file + 1] = 0;
    } else {
        const int bound = whole_file ? file + 60 : limit_square;
        for (int sq = file + 10; sq <= bound; sq += 10) {
            if (pos.piece[sq] == PAWN && pos.color[sq] == DARK) {
                pos.pawn_rank[DARK][file + 1] = square_row[sq];
                return;
            }
        }
        pos.pawn_rank[DARK][file + 1] = RANKS - 1;
    }
}

// Recomputes both position keys from the board.
void compute_hash(position& pos) {
    pos.dynhash = 0;
    pos.pawn_dynhash = 0;
    for (int s = 0; s < SQUARES; ++s) {
        if (pos.color[s] == EMPTY) continue;
        const uint64_t k = piece_key(s, pos.piece[s], pos.color[s]);
        pos.dynhash ^= k;
        if (pos.piece[s] == PAWN) pos.pawn_dynhash ^= k;
    }
    if (pos.side == DARK) pos.dynhash ^= hash_side_key;
    if (pos.ep_square != NO_SQUARE) pos.dynhash ^= hash_ep_keys[pos.ep_square];
}

// Swaps square s with the last entry of its list, as piecelist_remove then piecelist_append would.
void piecelist_swap_with_last(position& pos, int s, int c, int p) {
    piece_list& l = pos.piecelist[c][p];
    const int slot = pos.board2pl[s];
    const int last_slot = l.count - 1;
    const int last = l.squares[last_slot];
    l.squares[slot] = static_cast<int8_t>(last);
    l.squares[last_slot] = static_cast<int8_t>(s);
    pos.board2pl[last] = slot;
    pos.board2pl[s] = last_slot;
}

// Empties every square, every piece list and every square set.
void clear_board(position& pos) {
    for (int s = 0; s < SQUARES; ++s) {
        pos.piece[s] = EMPTY;
        pos.color[s] = EMPTY;
        pos.board2pl[s] = -1;
    }
    for (auto& lists : pos.piecelist)
        for (piece_list& l : lists) l = piece_list{};
    clear_square_sets(pos);
}

// The position back to the values the process starts with, its in-check answers forgotten (the
// generated moves are scratch space, always written before they are read, and keep their contents).
void reset_position_state(position& pos) {
    clear_board(pos);
    pos.side = LIGHT;
    pos.other_side = DARK;
    pos.castle_rights = 0;
    pos.variant = GOTHIC_RULES;
    pos.castling = GOTHIC_CASTLING;
    pos.ep_square = NO_SQUARE;
    pos.fifty_count = 0;
    pos.king_square[LIGHT] = pos.king_square[DARK] = NO_SQUARE;
    pos.dynhash = pos.pawn_dynhash = 0;
    pos.ply = pos.game_ply = 0;
    pos.piece_material[LIGHT] = pos.piece_material[DARK] = 0;
    pos.pawn_material[LIGHT] = pos.pawn_material[DARK] = 0;
    std::memset(pos.pawn_rank, 0, sizeof pos.pawn_rank);
    pos.null_nesting = 0;
    pos.game_began_at_start = false;
    pos.position_serial = pos.serial_counter = 0;
    pos.move_top = 0;
    std::memset(static_cast<void*>(pos.game_history), 0, sizeof pos.game_history);
    std::memset(pos.check_known_serial, 0, sizeof pos.check_known_serial);
    std::memset(pos.check_known_value, 0, sizeof pos.check_known_value);
}
