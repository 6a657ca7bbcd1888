// Alpha-beta and quiescence search over the move stack, best move first.
#include "classic/search.h"

#include <algorithm>
#include <cstring>

#include "classic/eval.h"
#include "classic/hash.h"
#include "classic/ordering.h"
#include "classic/search_lines.h"
#include "classic/time_control.h"
#include "rules/attacks.h"
#include "rules/draws.h"
#include "rules/game_position.h"
#include "rules/makemove.h"

move pv[MAX_PLY][MAX_PLY];
int pv_length[MAX_PLY];
int follow_pv;
const move* root_only = nullptr;
int root_only_count = 0;

namespace {

constexpr int PV_MARK = 11000000;
constexpr int HASH_MOVE_MARK = 10000000;
constexpr int LOWEST_PICK_SCORE = -2000000;
constexpr int MATE_IN_ONE = MATE_SCORE - 1;

// Makes m the first move of the line at this ply, followed by the child's line.
inline void update_pv(move m) {
    pv[ply][ply] = m;
    for (int j = ply + 1; j < pv_length[ply + 1]; ++j) pv[ply][j] = pv[ply + 1][j];
    pv_length[ply] = pv_length[ply + 1];
}

// Whether the root may play m: it is listed, or nothing is.
inline bool root_may_play(move m) {
    if (root_only_count == 0) return true;
    for (int i = 0; i < root_only_count; ++i)
        if (root_only[i] == m) return true;
    return false;
}

// Whether m names a move of the side to move from an own piece, with a real promotion piece: a
// stored move of another position with the same key could name anything.
inline bool could_be_generated_here(move m) {
    if (m == NULL_MOVE) return false;
    const int from = move_from(m);
    const int to = move_to(m);
    if (from < 0 || from >= SQUARES || to < 0 || to >= SQUARES || color[from] != side) return false;
    return !(move_bits(m) & MOVE_PROMOTE) || (move_promote(m) >= KNIGHT && move_promote(m) <= QUEEN);
}

}  // namespace

// Brings the first highest-scored entry of start..end-1 to `start` and returns it.
move_entry pick_best_move(int start, int end) {
    // Two passes, the first one a plain maximum the compiler runs in vector registers: the highest
    // score, then its first entry. Scores at the floor or below are never picked.
    int best_score = LOWEST_PICK_SCORE;
    for (int i = start; i < end; ++i) best_score = std::max(best_score, move_stack[i].score);
    int best_index = start;
    if (best_score != LOWEST_PICK_SCORE)
        while (move_stack[best_index].score != best_score) ++best_index;
    // The caller reads the picked entry from the returned copy, not back from the stack it was
    // just stored to.
    const move_entry best = move_stack[best_index];
    move_stack[best_index] = move_stack[start];
    move_stack[start] = best;
    return best;
}

// Raises the previous principal variation's move at this ply to the front (quiescence).
void mark_pv_move(int first, int last) {
    if (first >= last) {
        follow_pv = 0;
        return;
    }
    const move expected = pv[0][ply];
    for (int i = first; i < last; ++i) {
        if (move_stack[i].m == expected) {
            move_stack[i].score = PV_MARK;
            follow_pv = 1;
            return;
        }
    }
    follow_pv = 0;
}

// Raises the principal variation's move and the transposition table's move to the front.
void mark_pv_and_hash_move(int first, int last, move hash_move) {
    if (first >= last) {
        follow_pv = 0;
        return;
    }
    if (follow_pv) {
        const move expected = pv[0][ply];
        int found = 0;
        for (int i = first; i < last; ++i) {
            if (move_stack[i].m == expected) {
                move_stack[i].score = PV_MARK;
                found = 1;
            } else if (move_stack[i].m == hash_move) {
                move_stack[i].score = HASH_MOVE_MARK;
            }
        }
        follow_pv = found;
        return;
    }
    for (int i = first; i < last; ++i)
        if (move_stack[i].m == hash_move) move_stack[i].score = HASH_MOVE_MARK;
}

// Fail-hard capture search from the current position.
int quiesce(int alpha, int beta) {
    count_node();
    // Outside the principal-variation tables (a console ply below 0 or past the last row): score only.
    if (ply < 0 || ply >= MAX_PLY) return evaluate(alpha, beta);
    pv_length[ply] = ply;
    if (ply >= MAX_SEARCH_PLY || game_ply >= LAST_SEARCH_GAME_PLY) return evaluate(alpha, beta);

    const int stand_pat = evaluate(alpha, beta);
    if (stand_pat >= beta) return beta;
    if (stand_pat > alpha) alpha = stand_pat;

    const int first = move_top;
    generate_captures();
    const int last = move_top;
    if (follow_pv) mark_pv_move(first, last);

    for (int i = first; i < last; ++i) {
        const move_entry picked = pick_best_move(i, last);
        // The best remaining score is below zero, so every later one is too: none is searched.
        if (picked.score < 0) break;
        const move m = picked.m;
        if (!makemove(game_position, m)) continue;
        const int v = -quiesce(-beta, -alpha);
        takeback(game_position);
        if (v > alpha) {
            if (v >= beta) return beta;
            alpha = v;
            update_pv(m);
        }
    }
    return alpha;
}

// Principal-variation alpha-beta search with null move, check extension and the transposition table.
int search(int alpha, int beta, int depth, int root) {
    pv_length[ply] = ply;
    if (ply > 0 && count_repetitions(game_position) != 0) return 0;

    int hash_score = 0;
    move hash_move = NULL_MOVE;
    const int flag = probe_hash(depth, hash_score, hash_move);
    bool null_allowed = true;
    if (ply > 0) {
        if (flag == HASH_LOWER) {
            if (hash_score >= beta) return beta;
        } else if (flag == HASH_UPPER) {
            if (hash_score < alpha) return alpha;
            null_allowed = false;
        } else if (flag == HASH_EXACT) {
            return hash_score;
        }
    }

    // Asked only now: a stored bound may already have ended the node.
    const int in_check = side_to_move_in_check(game_position) ? 1 : 0;
    const int extension = in_check ? 1 : 0;
    if (depth + extension <= 0) return quiesce(alpha, beta);
    count_node();
    if (ply >= MAX_SEARCH_PLY || game_ply >= LAST_SEARCH_GAME_PLY) return evaluate(alpha, beta);
    // The stored move is usually searched first: its position's bucket loads during the null move.
    if (could_be_generated_here(hash_move)) prefetch_hash(key_after_move(game_position, hash_move));

    if (!in_check && null_allowed && null_nesting == 0) {
        const int saved_follow_pv = follow_pv;
        make_null_move(game_position);
        prefetch_hash(dynhash);
        const int v = -search(-beta, -beta + 1, depth - NULL_MOVE_REDUCTION, 0);
        unmake_null_move(game_position);
        if (v >= beta) {
            store_hash(depth, v, NULL_MOVE, HASH_LOWER);
            return v;
        }
        follow_pv = saved_follow_pv;
    }

    const int first = move_top;
    generate_moves();
    const int last = move_top;
    mark_pv_and_hash_move(first, last, hash_move);

    int best = -INFINITE_SCORE;
    move best_move = NULL_MOVE;
    int hash_flag = HASH_UPPER;
    bool any_legal = false;
    const int child_depth = depth + extension - 1;

    move next = NULL_MOVE;
    if (first < last) {
        next = pick_best_move(first, last).m;
        prefetch_hash(key_after_move(game_position, next));
    }
    for (int i = first; i < last; ++i) {
        const move m = next;
        // The next move is picked now (the search below leaves this list alone), so that the hash
        // bucket of its position loads while this move is searched.
        if (i + 1 < last) {
            next = pick_best_move(i + 1, last).m;
            prefetch_hash(key_after_move(game_position, next));
        }
        if (root && !root_may_play(m)) continue;
        if (!makemove(game_position, m)) continue;
        any_legal = true;
        int v;
        if (best == -INFINITE_SCORE) {
            v = -search(-beta, -alpha, child_depth, 0);
        } else {
            v = -search(-alpha - 1, -alpha, child_depth, 0);
            if (v > alpha && v < beta) v = -search(-beta, -alpha, child_depth, 0);
        }
        takeback(game_position);
        if (v <= best) continue;
        best = v;
        update_pv(m);
        if (root) print_search_line(depth, v, 0, pv[0], pv_length[0]);
        if (v <= alpha) continue;
        best_move = m;
        if (v >= beta) {
            record_cutoff(m, depth);
            hash_flag = HASH_LOWER;
            break;
        }
        alpha = v;
        hash_flag = HASH_EXACT;
        if (v == MATE_IN_ONE - ply) break;
    }

    if (!any_legal) return in_check ? ply - MATE_SCORE : 0;
    if (fifty_count >= FIFTY_MOVE_LIMIT) return 0;
    store_hash(depth, best, best_move, hash_flag);
    return best;
}

// Empties every line of the principal variation.
void clear_pv() { std::memset(pv, 0, sizeof pv); }

// The principal variation and its lengths zeroed, no line followed, every root move allowed.
void reset_search_state() {
    clear_pv();
    root_only = nullptr;
    root_only_count = 0;
    std::memset(pv_length, 0, sizeof pv_length);
    follow_pv = 0;
}
