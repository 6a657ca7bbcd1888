// Position set-up from FEN text and FEN output.
#pragma once

#include <cstddef>

#include "rules/position.h"
#include "rules/types.h"

constexpr const char* START_FEN = "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -";

// Room for the four FEN fields of any position, with its terminator.
constexpr int FEN_TEXT_SIZE = 128;

// Sets up the position from FEN text, keeping the search's tables (killers, history, hash tables).
void setup_position(position& pos, const char* text);
// Writes the position's four FEN fields, as "getfen" prints them, into buf.
void write_fen(const position& pos, char* buf, size_t size);
// The same with the piece and castling letters of another variant's notation.
void write_fen_as(const position& pos, const variant_rules& notation, char* buf, size_t size);
void getfen(const position& pos);
void set_side(position& pos, int s);
void place_fen_piece(position& pos, char letter, int x, int y);
// Counts, without placing anything or printing, the pieces of a FEN's board field as set-up reads
// them: every letter that falls on the board and names a piece, by side and kind, refused or not.
void count_fen_pieces(const char* text, int counts[2][PIECE_KINDS]);
