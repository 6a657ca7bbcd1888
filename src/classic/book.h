// Opening book: weighted random continuations of the game from a plain-text file per color.
#pragma once

#include <cstdio>

#include "rules/types.h"

constexpr int BOOK_MAX_PLY = 25;
constexpr int BOOK_MAX_CANDIDATES = 50;
constexpr int BOOK_RANDOM_MAX = 32767;
// What book_pick_move answers when the book has no move for the game: unlike NULL_MOVE, no move value.
constexpr move NO_BOOK_MOVE = -1;
// book_side when no book file is open.
constexpr int NO_BOOK_SIDE = -1;

extern std::FILE* book_file;
extern int book_side;

// The book's pseudo-random source (0..32767); tests may replace it.
extern int (*book_random)();
// Reseeds the book's pseudo-random generator.
void book_seed(unsigned seed);

void book_open();
void book_close();
// The book as the process starts: closed, no side, the generator at its first seed.
void reset_book_state();
int book_pick_move();
int book_line_matches(const char* game_text, const char* line);
