// The one position, its derived tables, the move stack and the game history,
// with move generation, making and taking back moves, and perft.
#pragma once

#include <array>
#include <cstdint>

#include "types.h"

// ---------------------------------------------------------------- geometry

constexpr int MAILBOX_SIZE = 144;
constexpr int MAILBOX_WIDTH = 12;

// Row and column of each square.
constexpr std::array<int, SQUARES> square_row = [] {
    std::array<int, SQUARES> t{};
    for (int s = 0; s < SQUARES; ++s) t[s] = s / FILES;
    return t;
}();
constexpr std::array<int, SQUARES> square_col = [] {
    std::array<int, SQUARES> t{};
    for (int s = 0; s < SQUARES; ++s) t[s] = s % FILES;
    return t;
}();

// Square to mailbox index: two border rows above and below, one border column left and right.
constexpr std::array<int, SQUARES> mailbox80_to_144 = [] {
    std::array<int, SQUARES> t{};
    for (int s = 0; s < SQUARES; ++s) t[s] = (s / FILES + 2) * MAILBOX_WIDTH + s % FILES + 1;
    return t;
}();

// Mailbox index to square, -1 on the border.
constexpr std::array<int, MAILBOX_SIZE> mailbox144_to_80 = [] {
    std::array<int, MAILBOX_SIZE> t{};
    for (int m = 0; m < MAILBOX_SIZE; ++m) t[m] = -1;
    for (int s = 0; s < SQUARES; ++s) t[(s / FILES + 2) * MAILBOX_WIDTH + s % FILES + 1] = s;
    return t;
}();

// Step from square s by mailbox offset d; -1 when off the board.
inline int step_square(int s, int d) { return mailbox144_to_80[mailbox80_to_144[s] + d]; }

// Direction tables by piece code; the archbishop and chancellor add the knight jumps separately.
constexpr int move_offsets[PIECE_KINDS][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {-25, -23, -14, -10, 10, 14, 23, 25},
    {-13, -11, 11, 13, 0, 0, 0, 0},
    {-12, -1, 1, 12, 0, 0, 0, 0},
    {-13, -11, 11, 13, 0, 0, 0, 0},
    {-12, -1, 1, 12, 0, 0, 0, 0},
    {-13, -12, -11, -1, 1, 11, 12, 13},
    {-13, -12, -11, -1, 1, 11, 12, 13},
};
constexpr int move_offset_count[PIECE_KINDS] = {0, 8, 4, 4, 4, 4, 8, 8};
constexpr bool is_slider[PIECE_KINDS] = {false, false, true, true, true, true, true, false};

// Castling-right bits.
constexpr int CASTLE_LIGHT_KING = 1;
constexpr int CASTLE_LIGHT_QUEEN = 2;
constexpr int CASTLE_DARK_KING = 4;
constexpr int CASTLE_DARK_QUEEN = 8;

// Named squares used by castling and the rights mask.
constexpr int SQ_A8 = 0, SQ_B8 = 1, SQ_C8 = 2, SQ_D8 = 3, SQ_E8 = 4, SQ_F8 = 5, SQ_G8 = 6, SQ_H8 = 7, SQ_I8 = 8,
              SQ_J8 = 9;
constexpr int SQ_A1 = 70, SQ_B1 = 71, SQ_C1 = 72, SQ_D1 = 73, SQ_E1 = 74, SQ_F1 = 75, SQ_G1 = 76, SQ_H1 = 77,
              SQ_I1 = 78, SQ_J1 = 79;

// Every move does castle_rights &= mask[from] & mask[to].
constexpr std::array<int, SQUARES> castle_rights_mask = [] {
    std::array<int, SQUARES> t{};
    for (int s = 0; s < SQUARES; ++s) t[s] = 15;
    t[SQ_A8] = 7;
    t[SQ_F8] = 3;
    t[SQ_J8] = 11;
    t[SQ_A1] = 13;
    t[SQ_F1] = 12;
    t[SQ_J1] = 14;
    return t;
}();

// ---------------------------------------------------------------- capacities

constexpr int PIECELIST_SLOTS = 12;
constexpr int GAME_HISTORY_SIZE = 400;
// A single position never has more pseudo-legal moves than this: at most 80 pieces,
// none with more than 30 moves, plus castling and en passant.
constexpr int MAX_POSITION_MOVES = SQUARES * 30 + 4;
// Generation happens at most once per game_ply (0..399), plus one look-up above the last record.
constexpr int MOVE_STACK_SIZE = (GAME_HISTORY_SIZE + 1) * MAX_POSITION_MOVES;

// ---------------------------------------------------------------- position

struct piece_list {
    int count;
    int8_t squares[PIECELIST_SLOTS];
};

// What takeback needs and cannot recompute.
struct history_record {
    move m;
    int mover;  // the side that moved: the side to move can also be set by hand between moves
    uint64_t dynhash;
    uint64_t pawn_dynhash;
    int captured;
    int castle_rights;
    int ep_square;
    int fifty_count;
    int move_top;
    int piece_material[2];
    int pawn_material[2];
    int8_t pawn_rank_from;
    int8_t pawn_rank_to;
    int8_t pawn_rank_other_to;
    uint64_t serial;  // position_serial before the move
};

extern int color[SQUARES];
extern int piece[SQUARES];
extern int side;
extern int other_side;
extern int castle_rights;
extern int ep_square;
extern int fifty_count;
extern int king_square[2];
extern uint64_t dynhash;
extern uint64_t pawn_dynhash;
extern int ply;
extern int game_ply;
extern int piece_material[2];
extern int pawn_material[2];
extern int pawn_rank[2][12];
extern piece_list piecelist[2][PIECE_KINDS];
extern int board2pl[SQUARES];
extern int null_nesting;
// Identifies the current position among all positions the process has had: every move, pass and
// set-up makes a new one, and taking back restores the old one. It keys the in-check cache.
extern uint64_t position_serial;

// Piece kinds that attack along diagonals, along lines, and by knight jumps.
inline bool moves_diagonally(int p) { return p == BISHOP || p == ARCHBISHOP || p == QUEEN; }
inline bool moves_along_lines(int p) { return p == ROOK || p == CHANCELLOR || p == QUEEN; }
inline bool jumps_like_knight(int p) { return p == KNIGHT || p == ARCHBISHOP || p == CHANCELLOR; }

// The first occupied square after square s in mailbox direction d, or -1 at the edge of the board.
inline int first_occupied_from(int s, int d) {
    int m = mailbox80_to_144[s] + d;
    int t = mailbox144_to_80[m];
    while (t >= 0 && color[t] == EMPTY) {
        m += d;
        t = mailbox144_to_80[m];
    }
    return t;
}

extern move_entry move_stack[MOVE_STACK_SIZE];
extern int move_top;
extern history_record game_history[GAME_HISTORY_SIZE];

// ---------------------------------------------------------------- derived tables

void init_material();
void init_pawn_rank();
void update_pawn_rank(int s, int file, int limit_square, int whole_file);

// Piece-list operations.
void piecelist_append(int s, int c, int p);
void piecelist_remove(int s, int c, int p);
void piecelist_move(int from, int to, int c, int p);

// Clears the board, the piece lists and board2pl.
void clear_board();

// Gives the position a new serial; called whenever the position changes outside make and take back.
void new_position_serial();

// ---------------------------------------------------------------- attacks and generation

int is_attacked(int square, int by_side);
int side_in_check(int s);
void generate_moves();
void generate_captures();
// Generation without ordering scores, for perft and legality probes.
void generate_moves_unscored();
void push_move(int from, int to, int bits);
void push_promotions(int from, int to, int bits);

// ---------------------------------------------------------------- making moves

int ep_capturable(int square);
int makemove(move m);
void takeback();
void make_null_move();
void unmake_null_move();
void check_hook_move(const char* label, move m);
void check_hook(const char* label);

// Whether one more move can be recorded in game_history while leaving a record free
// for the legality probes that follow a move in play.
inline bool game_history_has_room() { return game_ply < GAME_HISTORY_SIZE - 1; }

// ---------------------------------------------------------------- perft and listings

uint64_t perft(int depth, int mode, int root);
void print_game_line();
void list_moves(int captures_only);

constexpr int PERFT_PLAIN = 0;
constexpr int PERFT_SUBTOTALS = 1;
constexpr int PERFT_LINES = 2;
constexpr int PERFT_MATES = 4;
