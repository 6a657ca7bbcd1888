// Coordinate move notation, typed moves, and the text listings of the board and its tables.
#pragma once

#include "rules/position.h"
#include "rules/types.h"

// The index on the move stack of the generated move that coordinate text names ("e2e4", "e7e8q"),
// or -1 when none does.
int parse_coord_move(position& pos, const char* text);

enum class typed_move_outcome {
    played,         // the move is made
    not_a_move,     // no generated move has these squares (and promotion letter)
    history_full,   // the game record has no room for another move
    illegal,        // the move leaves the own king attacked
};

// Makes the move that coordinate text names ("e2e4", "e7e8q"), if it is legal here.
typed_move_outcome play_typed_move(position& pos, const char* text);

const char* move_to_text(move m);
// Coordinate text of a move with the variant's promotion letters (j for the archbishop in janus).
const char* move_to_text(const variant_rules& v, move m);
const char* move_to_piece_text(const position& pos, move m);
char promotion_letter(int code);
char piece_char(int c, int p);
void print_square(int square);
void print_history(position& pos);
void print_game_line(const position& pos);
void display_board(const position& pos);
void print_piecelist(const position& pos);
void print_board2pl(const position& pos);
