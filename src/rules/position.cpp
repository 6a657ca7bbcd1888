// The position's globals and the upkeep of its derived tables: material, pawn ranks, piece lists and keys.
#include "rules/position.h"

#include <cstring>

#include "rules/keys.h"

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
int pawn_rank[2][PAWN_RANK_FILES];
piece_list piecelist[2][PIECE_KINDS];
int board2pl[SQUARES];
square_set occupied;
square_set color_sets[2];
square_set diagonal_movers[2];
square_set line_movers[2];
square_set knight_jumpers[2];
int null_nesting;
uint64_t position_serial;
bool game_began_at_start;

move_entry move_stack[MOVE_STACK_SIZE];
int move_top;
history_record game_history[GAME_HISTORY_SIZE];

namespace {

uint64_t serial_counter;

// Empties every square set.
void clear_square_sets() {
    occupied = 0;
    for (int c = LIGHT; c <= DARK; ++c) color_sets[c] = diagonal_movers[c] = line_movers[c] = knight_jumpers[c] = 0;
}

}  // namespace

void new_position_serial() { position_serial = ++serial_counter; }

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
    for (int f = 0; f < PAWN_RANK_FILES; ++f) {
        pawn_rank[LIGHT][f] = 0;
        pawn_rank[DARK][f] = RANKS - 1;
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
        pawn_rank[DARK][file + 1] = RANKS - 1;
    }
}

// Recomputes both position keys from the board.
void compute_hash() {
    dynhash = 0;
    pawn_dynhash = 0;
    for (int s = 0; s < SQUARES; ++s) {
        if (color[s] == EMPTY) continue;
        const uint64_t k = piece_key(s, piece[s], color[s]);
        dynhash ^= k;
        if (piece[s] == PAWN) pawn_dynhash ^= k;
    }
    if (side == DARK) dynhash ^= hash_side_key;
    if (ep_square != NO_SQUARE) dynhash ^= hash_ep_keys[ep_square];
}

// Swaps square s with the last entry of its list, as piecelist_remove then piecelist_append would.
void piecelist_swap_with_last(int s, int c, int p) {
    piece_list& l = piecelist[c][p];
    const int slot = board2pl[s];
    const int last_slot = l.count - 1;
    const int last = l.squares[last_slot];
    l.squares[slot] = static_cast<int8_t>(last);
    l.squares[last_slot] = static_cast<int8_t>(s);
    board2pl[last] = slot;
    board2pl[s] = last_slot;
}

// Empties every square, every piece list and every square set.
void clear_board() {
    for (int s = 0; s < SQUARES; ++s) {
        piece[s] = EMPTY;
        color[s] = EMPTY;
        board2pl[s] = -1;
    }
    for (auto& lists : piecelist)
        for (piece_list& l : lists) l = piece_list{};
    clear_square_sets();
}

// Everything this module holds, back to the values the process starts with (the move stack's
// entries are scratch space, always written before they are read, and keep their contents).
void reset_position_state() {
    clear_board();
    side = LIGHT;
    other_side = DARK;
    castle_rights = 0;
    ep_square = NO_SQUARE;
    fifty_count = 0;
    king_square[LIGHT] = king_square[DARK] = NO_SQUARE;
    dynhash = pawn_dynhash = 0;
    ply = game_ply = 0;
    piece_material[LIGHT] = piece_material[DARK] = 0;
    pawn_material[LIGHT] = pawn_material[DARK] = 0;
    std::memset(pawn_rank, 0, sizeof pawn_rank);
    null_nesting = 0;
    game_began_at_start = false;
    position_serial = serial_counter = 0;
    move_top = 0;
    std::memset(static_cast<void*>(game_history), 0, sizeof game_history);
}
