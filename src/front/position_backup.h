// A copy of the whole position, to put back when a set-up made over it is refused.
#pragma once

#include <cstdint>

#include "rules/position.h"

// Everything a set-up rewrites: the board, its derived tables and keys, the side and rights, the
// game's length and the move stack's top. The game record itself is not rewritten by a set-up.
struct position_backup {
    int color[SQUARES];
    int piece[SQUARES];
    int side;
    int other_side;
    int castle_rights;
    int ep_square;
    int fifty_count;
    int king_square[2];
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
    int move_top;
};

// Copies the current position into b.
void save_position(position_backup& b);
// Makes the position the one saved in b again.
void restore_position(const position_backup& b);
