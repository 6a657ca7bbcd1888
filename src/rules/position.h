// The position as a value: the board and its derived tables (piece lists, square sets, material, pawn
// ranks, keys), the game history and where its moves are generated.
#pragma once

#include <cstdint>

#include "rules/castling.h"
#include "rules/variant_rules.h"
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

// A position and everything derived from it: the board, piece lists, square sets, keys, rights,
// counters and material, the game record that take back and the draw rules read, the moves generated
// at each node and the in-check answers. The rules' functions take the position they work on. A copy
// is a position of its own except for the generated moves: those live where move_stack points, the
// process's large stack for the game (see game_position.h) or a search's own (copy_position).
struct position {
    // ---- the board and its derived tables
    int color[SQUARES];
    int piece[SQUARES];
    int side;
    int other_side;
    int castle_rights;
    int ep_square = NO_SQUARE;
    int fifty_count;
    int king_square[2] = {NO_SQUARE, NO_SQUARE};
    uint64_t dynhash;
    uint64_t pawn_dynhash;
    int piece_material[2];
    int pawn_material[2];
    int pawn_rank[2][PAWN_RANK_FILES];
    piece_list piecelist[2][PIECE_KINDS];
    int board2pl[SQUARES];
    // The occupied squares, and per side the squares of its pieces and of those that attack along
    // diagonals, along lines and by knight jumps; kept in step with the piece lists.
    square_set occupied;
    square_set color_sets[2];
    square_set diagonal_movers[2];
    square_set line_movers[2];
    square_set knight_jumpers[2];

    // ---- the variant's rules and the castling they give this game (set up with the FEN)
    variant_rules variant = GOTHIC_RULES;
    castling_setup castling = GOTHIC_CASTLING;

    // ---- the game and the line played beyond it
    int ply;
    int game_ply;
    int null_nesting;
    // Whether the game was set up at the start position: only then do the opening books apply.
    bool game_began_at_start;
    history_record game_history[GAME_HISTORY_SIZE];

    // ---- the generated moves: a node's are those from move_top before to move_top after generation
    move_entry* move_stack;
    int move_top;

    // ---- identity and the in-check cache
    // Identifies the current position among all this one has been: every move, pass and set-up makes
    // a new one, and taking back restores the old one. It keys the in-check cache.
    uint64_t position_serial;
    uint64_t serial_counter;
    // Whether the side to move at each game_ply was in check, for the position with the recorded serial.
    mutable uint64_t check_known_serial[GAME_HISTORY_SIZE];
    mutable bool check_known_value[GAME_HISTORY_SIZE];
};

// Makes `to` a copy of `from` that generates its moves into `moves` (room for a search's line) from
// the first entry on.
void copy_position(position& to, const position& from, move_entry* moves);

// Whether square s holds piece p of side c.
inline bool is_piece(const position& pos, int s, int c, int p) { return pos.color[s] == c && pos.piece[s] == p; }

// Whether one more move can be recorded in game_history while leaving a record free
// for the legality probes that follow a move in play.
inline bool game_history_has_room(const position& pos) { return pos.game_ply < GAME_HISTORY_SIZE - 1; }

// ---------------------------------------------------------------- derived tables

void init_material(position& pos);
void init_pawn_rank(position& pos);
void update_pawn_rank(position& pos, int s, int file, int limit_square, int whole_file);
void compute_hash(position& pos);

// ---------------------------------------------------------------- piece lists

// Piece-list operations, inline for make and take back; each keeps the square sets in step.
// Adds or removes the squares `squares` for piece p of side c in every square set it belongs to.
[[gnu::always_inline]] inline void toggle_square_sets(position& pos, square_set squares, int c, int p) {
    pos.occupied ^= squares;
    pos.color_sets[c] ^= squares;
    if (moves_diagonally(p)) pos.diagonal_movers[c] ^= squares;
    if (moves_along_lines(p)) pos.line_movers[c] ^= squares;
    if (jumps_like_knight(p)) pos.knight_jumpers[c] ^= squares;
}

// Appends square s to the list of side c, kind p.
[[gnu::always_inline]] inline void piecelist_append(position& pos, int s, int c, int p) {
    piece_list& l = pos.piecelist[c][p];
    l.squares[l.count] = static_cast<int8_t>(s);
    pos.board2pl[s] = l.count;
    ++l.count;
    toggle_square_sets(pos, square_bit(s), c, p);
}

// Removes square s from its list; the last entry fills the gap.
[[gnu::always_inline]] inline void piecelist_remove(position& pos, int s, int c, int p) {
    piece_list& l = pos.piecelist[c][p];
    --l.count;
    const int last = l.squares[l.count];
    l.squares[pos.board2pl[s]] = static_cast<int8_t>(last);
    pos.board2pl[last] = pos.board2pl[s];
    pos.board2pl[s] = -1;
    toggle_square_sets(pos, square_bit(s), c, p);
}

// Moves a listed piece from `from` to `to`, keeping its slot.
[[gnu::always_inline]] inline void piecelist_move(position& pos, int from, int to, int c, int p) {
    pos.piecelist[c][p].squares[pos.board2pl[from]] = static_cast<int8_t>(to);
    pos.board2pl[to] = pos.board2pl[from];
    pos.board2pl[from] = -1;
    toggle_square_sets(pos, square_bit(from) | square_bit(to), c, p);
}

// Leaves list p of side c as removing square s and appending it again would: s trades slots with
// the last entry.
void piecelist_swap_with_last(position& pos, int s, int c, int p);

// Clears the board, the piece lists and board2pl.
void clear_board(position& pos);

// Gives the position a new serial; called whenever the position changes outside make and take back.
void new_position_serial(position& pos);

// Returns the position, the move stack and the game history to their start-up values: an empty
// board with no kings, nothing recorded.
void reset_position_state(position& pos);
