// Consistency checks of the position's invariants, for hunting faults.
// Reporting checks print the first discrepancy and return 1 (0 when all holds);
// fatal checks print and end the process with status 1.
#pragma once

#include "rules/position.h"

int check_kings(const position& pos);
void check_mailbox();
void check_color_range(const position& pos, int c);
void check_square_range(const position& pos, int s);
void check_piece_range(const position& pos, int p);
int check_keys(position& pos);
int check_material(position& pos);
int check_pawn_rank(position& pos);
int check_back_rank_pawns(const position& pos);
int check_piecelist(const position& pos);
int check_square_sets(const position& pos);
void print_pawn_ranks(const int table[2][PAWN_RANK_FILES]);
