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

// The UCI mode reads each book once and keeps it in memory, up to this many bytes; a larger one is not used.
constexpr long long BOOK_MEMORY_LIMIT_BYTES = 8 << 20;

// The book file of side c, by its plain name.
const char* book_file_name(int c);

void book_open();
void book_close();
// The book as the process starts: closed, no side, the generator at its first seed.
void reset_book_state();
int book_pick_move();

// A book held in memory: read, missing (no such file), or refused for its size.
enum class held_book { held, missing, too_large };
// Reads the book of side c into memory at the first call (seeding the generator); later calls
// give the same answer and read nothing.
held_book hold_book(int c);
// Like book_pick_move, but from the book held in memory for the side to move (read at once if it
// is not yet held), and silent: never a file opened once the book is held.
int book_pick_held_move();
int book_line_matches(const char* game_text, const char* line);
