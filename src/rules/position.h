// The one position and its derived tables (piece lists, square sets, material, pawn ranks, keys),
// the move stack and the game history.
#pragma once

#include <cstdint>

#include "rules/geometry.h"
#include "rules/squaresets.h"
#include "rules/types.h"

// ---------------------------------------------------------------- capacities

constexpr int PIECELIST_SLOTS = 12;
// Records of the game and of the search line beyond it: room for any game a graphical interface
// plays (a game of 2,000 plies still leaves a full search line), with every table indexed by
// game_ply sized to match.
constexpr int GAME_HISTORY_SIZE = 2048;
// A single position never has more pseudo-legal moves than this: at most 80 pieces,
// none with more than 30 moves, plus castling and en passant.
constexpr int MAX_POSITION_MOVES = SQUARES * 30 + 4;
// Generation happens at most once per game_ply, plus one look-up above the last record.
constexpr int MOVE_STACK_SIZE = (GAME_HISTORY_SIZE + 1) * MAX_POSITION_MOVES;
// pawn_rank has a border file on either side of the ten files.
constexpr int PAWN_RANK_FILES = FILES + 2;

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
extern int pawn_rank[2][PAWN_RANK_FILES];
extern piece_list piecelist[2][PIECE_KINDS];
extern int board2pl[SQUARES];
// The occupied squares, and per side the squares of its pieces and of those that attack along
// diagonals, along lines and by knight jumps; kept in step with the piece lists.
extern square_set occupied;
extern square_set color_sets[2];
extern square_set diagonal_movers[2];
extern square_set line_movers[2];
extern square_set knight_jumpers[2];
extern int null_nesting;
// Identifies the current position among all positions the process has had: every move, pass and
// set-up makes a new one, and taking back restores the old one. It keys the in-check cache.
extern uint64_t position_serial;
// Whether the game was set up at the start position: only then do the opening books apply.
extern bool game_began_at_start;

extern move_entry move_stack[MOVE_STACK_SIZE];
extern int move_top;
extern history_record game_history[GAME_HISTORY_SIZE];

// Whether square s holds piece p of side c.
inline bool is_piece(int s, int c, int p) { return color[s] == c && piece[s] == p; }

// Whether one more move can be recorded in game_history while leaving a record free
// for the legality probes that follow a move in play.
inline bool game_history_has_room() { return game_ply < GAME_HISTORY_SIZE - 1; }

// ---------------------------------------------------------------- derived tables

void init_material();
void init_pawn_rank();
void update_pawn_rank(int s, int file, int limit_square, int whole_file);
void compute_hash();

// ---------------------------------------------------------------- piece lists

// Piece-list operations, inline for make and take back; each keeps the square sets in step.
// Adds or removes the squares `squares` for piece p of side c in every square set it belongs to.
[[gnu::always_inline]] inline void toggle_square_sets(square_set squares, int c, int p) {
    occupied ^= squares;
    color_sets[c] ^= squares;
    if (moves_diagonally(p)) diagonal_movers[c] ^= squares;
    if (moves_along_lines(p)) line_movers[c] ^= squares;
    if (jumps_like_knight(p)) knight_jumpers[c] ^= squares;
}

// Appends square s to the list of side c, kind p.
[[gnu::always_inline]] inline void piecelist_append(int s, int c, int p) {
    piece_list& l = piecelist[c][p];
    l.squares[l.count] = static_cast<int8_t>(s);
    board2pl[s] = l.count;
    ++l.count;
    toggle_square_sets(square_bit(s), c, p);
}

// Removes square s from its list; the last entry fills the gap.
[[gnu::always_inline]] inline void piecelist_remove(int s, int c, int p) {
    piece_list& l = piecelist[c][p];
    --l.count;
    const int last = l.squares[l.count];
    l.squares[board2pl[s]] = static_cast<int8_t>(last);
    board2pl[last] = board2pl[s];
    board2pl[s] = -1;
    toggle_square_sets(square_bit(s), c, p);
}

// Moves a listed piece from `from` to `to`, keeping its slot.
[[gnu::always_inline]] inline void piecelist_move(int from, int to, int c, int p) {
    piecelist[c][p].squares[board2pl[from]] = static_cast<int8_t>(to);
    board2pl[to] = board2pl[from];
    board2pl[from] = -1;
    toggle_square_sets(square_bit(from) | square_bit(to), c, p);
}

// Leaves list p of side c as removing square s and appending it again would: s trades slots with
// the last entry.
void piecelist_swap_with_last(int s, int c, int p);

// Clears the board, the piece lists and board2pl.
void clear_board();

// Gives the position a new serial; called whenever the position changes outside make and take back.
void new_position_serial();

// Returns the position, the move stack and the game history to their start-up values: an empty
// board with no kings, nothing recorded.
void reset_position_state();
