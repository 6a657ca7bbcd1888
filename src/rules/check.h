// Consistency checks of the position's invariants, for hunting faults.
// Reporting checks print the first discrepancy and return 1 (0 when all holds);
// fatal checks print and end the process with status 1.
#pragma once

#include "rules/position.h"

int check_kings();
void check_mailbox();
void check_color_range(int c);
void check_square_range(int s);
void check_piece_range(int p);
int check_keys();
int check_material();
int check_pawn_rank();
int check_back_rank_pawns();
int check_piecelist();
int check_square_sets();
void print_pawn_ranks(const int table[2][PAWN_RANK_FILES]);
