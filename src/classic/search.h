// Alpha-beta and quiescence search with move picking and the principal variation.
#pragma once

#include "rules/position.h"
#include "rules/types.h"

constexpr int MAX_PLY = 32;
constexpr int MAX_SEARCH_PLY = 31;
constexpr int LAST_SEARCH_GAME_PLY = GAME_HISTORY_SIZE - 1;
constexpr int NULL_MOVE_REDUCTION = 3;

extern move pv[MAX_PLY][MAX_PLY];
extern int pv_length[MAX_PLY];
extern int follow_pv;
// The only moves the root may play (the UCI mode's "searchmoves"), root_only_count of them; with
// none listed, every move.
extern const move* root_only;
extern int root_only_count;

// Principal-variation alpha-beta search with null move, check extension and the transposition table.
int search(int alpha, int beta, int depth, int root);
// Fail-hard capture search from the current position.
int quiesce(int alpha, int beta);
// Brings the first highest-scored entry of start..end-1 to `start` and returns it.
move_entry pick_best_move(int start, int end);
// Raises the previous principal variation's move at this ply to the front (quiescence).
void mark_pv_move(int first, int last);
// Raises the principal variation's move and the transposition table's move to the front.
void mark_pv_and_hash_move(int first, int last, move hash_move);
// Forgets the principal variation.
void clear_pv();
// The principal variation as the process starts: empty.
void reset_search_state();
