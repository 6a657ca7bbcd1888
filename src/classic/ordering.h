// Move ordering: the score bands given to generated moves, the killer and history tables that feed
// them, and the reset of every table the search learns in.
#pragma once

#include <cstdint>

#include "rules/game_position.h"
#include "rules/position.h"
#include "rules/see.h"
#include "rules/types.h"

// Score bands, highest first: promotions, captures that do not lose material, the two killers,
// quiet moves by their history count, and captures that lose material.
constexpr int PROMOTION_SCORE_BASE = 1000000;
constexpr int PROMOTION_SCORE_STEP = 10;
constexpr int GOOD_CAPTURE_BASE = 1000000;
constexpr int BAD_CAPTURE_BASE = -10000000;
constexpr int KILLER1_SCORE = 500000;
constexpr int KILLER2_SCORE = 400000;

extern move killer1[GAME_HISTORY_SIZE];
extern move killer2[GAME_HISTORY_SIZE];
extern int historyheuristic[2][PIECE_KINDS][SQUARES];

// Ordering score of a capture (a move onto an occupied square): its exchange value in the band of
// captures that win or keep material, or of those that lose it.
inline int32_t capture_order_score(move m) {
    const int v = see(game_position, m);
    return v >= 0 ? v + GOOD_CAPTURE_BASE : v + BAD_CAPTURE_BASE;
}

// Ordering score of a move onto an empty square: a killer's, else the mover's history count.
inline int32_t quiet_order_score(move m, int from, int to) {
    if (m == killer1[game_ply]) return KILLER1_SCORE;
    if (m == killer2[game_ply]) return KILLER2_SCORE;
    return historyheuristic[side][piece[from]][to];
}

// Ordering score of a generated move other than a promotion, from `from` to `to`.
inline int32_t move_order_score(move m, int from, int to) {
    return color[to] != EMPTY ? capture_order_score(m) : quiet_order_score(m, from, to);
}

// Ordering score of a promotion to piece p: the stronger piece first.
constexpr int32_t promotion_order_score(int p) { return PROMOTION_SCORE_BASE + PROMOTION_SCORE_STEP * p; }

// All pseudo-legal moves of the side to move, scored for ordering by the bands above.
void generate_moves();
// Captures, en passant and promotions of the side to move, scored for ordering.
void generate_captures();

// Remembers a quiet move that caused a cut-off at this move number.
void store_killer(move m);
// Credits a move that caused a cut-off at `depth`: a killer when quiet, and depth squared of history.
void record_cutoff(move m, int depth);
// Forgets every history count (each search starts its own).
void clear_history();
// Clears the history counts, the killers and both hash tables, saying so.
void reset_tables();
// The killers and history counts as the process starts: all zero.
void reset_ordering_state();
