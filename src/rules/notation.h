// Coordinate move notation and the text listings of the board and its tables.
#pragma once

#include "rules/types.h"

int parse_coord_move(const char* text);
const char* move_to_text(move m);
const char* move_to_piece_text(move m);
char promotion_letter(int code);
char piece_char(int c, int p);
void print_square(int square);
void print_history();
void print_game_line();
void display_board();
void print_piecelist();
void print_board2pl();
