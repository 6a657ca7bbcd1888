// The process's one game position: the position of the console and xboard modes and the classic
// search, and the UCI mode's game, which the playing search copies before it searches. The modules
// that work on it alone read its fields under their plain names; the playing search never does
// (the layering test keeps play/ from including this header).
#pragma once

#include "rules/position.h"

// The game's generated moves: one node's worth per game ply.
extern move_entry game_move_stack[MOVE_STACK_SIZE];
extern position game_position;

// ---------------------------------------------------------------- the fields by their plain names

inline int (&color)[SQUARES] = game_position.color;
inline int (&piece)[SQUARES] = game_position.piece;
inline int& side = game_position.side;
inline int& other_side = game_position.other_side;
inline int& castle_rights = game_position.castle_rights;
inline int& ep_square = game_position.ep_square;
inline int& fifty_count = game_position.fifty_count;
inline int (&king_square)[2] = game_position.king_square;
inline uint64_t& dynhash = game_position.dynhash;
inline uint64_t& pawn_dynhash = game_position.pawn_dynhash;
inline int (&piece_material)[2] = game_position.piece_material;
inline int (&pawn_material)[2] = game_position.pawn_material;
inline int (&pawn_rank)[2][PAWN_RANK_FILES] = game_position.pawn_rank;
inline piece_list (&piecelist)[2][PIECE_KINDS] = game_position.piecelist;
inline int (&board2pl)[SQUARES] = game_position.board2pl;
inline square_set& occupied = game_position.occupied;
inline square_set (&color_sets)[2] = game_position.color_sets;
inline square_set (&diagonal_movers)[2] = game_position.diagonal_movers;
inline square_set (&line_movers)[2] = game_position.line_movers;
inline square_set (&knight_jumpers)[2] = game_position.knight_jumpers;
inline int& ply = game_position.ply;
inline int& game_ply = game_position.game_ply;
inline int& null_nesting = game_position.null_nesting;
inline bool& game_began_at_start = game_position.game_began_at_start;
inline history_record (&game_history)[GAME_HISTORY_SIZE] = game_position.game_history;
inline move_entry (&move_stack)[MOVE_STACK_SIZE] = game_move_stack;
inline int& move_top = game_position.move_top;
inline uint64_t& position_serial = game_position.position_serial;
