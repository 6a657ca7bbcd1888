// The state of one search of the playing search, in one structure: the stack of plies, the ordering
// statistics, the root moves with their scores and lines, the node count and the stop flag, and the
// position it searches, a copy of the root's with its own room for the moves of the line. Several
// of them search at once on one shared table.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/search_limits.h"
#include "common/search_listener.h"
#include "play/accumulator_stack.h"
#include "play/evaluate.h"
#include "play/evaluator.h"
#include "play/history.h"
#include "play/score.h"
#include "play/table.h"
#include "rules/position.h"

namespace play {

constexpr int MAX_ROOT_MOVES = MAX_POSITION_MOVES;
// Plies below the root reachable by the stack; two more before the root for the look-backs.
constexpr int STACK_PLIES = MAX_SEARCH_DEPTH + 4;
constexpr int STACK_LOOKBACK = 2;

// What the search knows of one ply of the current line.
struct ply_state {
    move current;       // the move made from this ply (NULL_MOVE: a pass or none yet)
    int moved_piece;    // side * PIECE_KINDS + kind of the piece that made it
    continuation_table* continuation;  // the continuation history after that move; nullptr for none
    int static_eval;    // SCORE_NONE in check
    move excluded;      // the move a singular test leaves out here; NULL_MOVE for none
    move killers[2];
    int pv_length;
    move pv[MAX_SEARCH_DEPTH + 1];
};

// One legal move at the root, with what the last iterations said of it.
struct root_move {
    move m;
    int score;            // of the iteration in progress; -SCORE_INFINITE until it raised alpha
    int previous_score;   // of the last finished iteration
    int sel_depth;
    uint64_t nodes;       // spent on it in the current iteration
    int pv_length;
    move pv[MAX_SEARCH_DEPTH + 1];
};

// A root move's score from the iteration in progress when it has one there, else from the last.
inline int root_score(const root_move& rm) { return rm.score != -SCORE_INFINITE ? rm.score : rm.previous_score; }

// Room for the moves the search generates: one position's worth per ply of the line, and one for
// the legality probes beyond it.
constexpr int WORKER_MOVE_ENTRIES = (STACK_PLIES + 1) * MAX_POSITION_MOVES;

struct worker {
    // ---- the position searched and its line
    position pos;
    move_entry moves[WORKER_MOVE_ENTRIES];
    ply_state stack_storage[STACK_PLIES + STACK_LOOKBACK];
    ply_state* stack() { return stack_storage + STACK_LOOKBACK; }

    // ---- evaluation
    const evaluator* evaluation = &NETWORK_EVALUATION;  // handed over by whoever sets the worker up
    pawn_cache pawns;
    const network_weights* network = nullptr;  // during a search: the network it evaluates with, or none
    accumulator_stack accumulators;             // the network's, one per ply of the line

    // ---- ordering
    move_history history;

    // ---- the root
    root_move root_moves[MAX_ROOT_MOVES];
    int root_count;
    int pv_index;  // the root move whose line is being searched (MultiPV)

    // ---- counts and control
    uint64_t nodes;
    int sel_depth;
    int root_depth;  // of the iteration in progress
    bool stop;
    int null_move_min_ply;  // no null move above this ply while a null move is verified
    int start_ms;
    search_limits limits;
    search_listener* listener;
    transposition_table* table;

    // ---- time use
    int best_move_changes;
    int previous_best_score;

    // ---- the team of a search on several threads (play/search_team.h)
    int helper_index = 0;        // 0: the main worker, or the one of a lone search; a helper's from 1
    bool team_member = false;    // the team starts the table's new search, not the worker
    worker* const* helpers = nullptr;  // the main worker's helpers, whose nodes its reports add
    int helper_count = 0;
    std::atomic<uint64_t> published_nodes{0};  // a helper's node count as of its last poll
};

}  // namespace play
