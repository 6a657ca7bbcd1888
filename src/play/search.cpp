// The playing search's nodes: the root, the main search and quiescence, and the iterations over them.
#include "play/search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "common/clock.h"
#include "play/evaluation.h"
#include "play/exchange.h"
#include "play/line_moves.h"
#include "play/node_count.h"
#include "play/picker.h"
#include "play/time_use.h"
#include "rules/attacks.h"
#include "rules/draws.h"
#include "rules/gives_check.h"
#include "rules/legal_moves.h"
#include "rules/makemove.h"
#include "rules/movegen.h"

namespace play {

namespace {

// ---------------------------------------------------------------- tuning constants

constexpr int ASPIRATION_FIRST_DEPTH = 4;
constexpr int ASPIRATION_DELTA = 16;

constexpr int REVERSE_FUTILITY_DEPTH = 8;
constexpr int REVERSE_FUTILITY_MARGIN = 80;

constexpr int NULL_MOVE_MIN_DEPTH = 2;
constexpr int NULL_MOVE_BASE_REDUCTION = 3;
constexpr int NULL_MOVE_DEPTH_DIVISOR = 3;
constexpr int NULL_MOVE_MARGIN_DIVISOR = 200;
constexpr int NULL_MOVE_MARGIN_MAX_REDUCTION = 3;
constexpr int NULL_MOVE_VERIFICATION_DEPTH = 12;

constexpr int IIR_MIN_DEPTH = 4;

constexpr int RAZORING_DEPTH = 2;
constexpr int RAZORING_MARGIN = 300;

constexpr int FUTILITY_DEPTH = 7;
constexpr int FUTILITY_BASE = 150;
constexpr int FUTILITY_PER_DEPTH = 100;
constexpr int LATE_MOVE_PRUNING_DEPTH = 8;
constexpr int SEE_QUIET_DEPTH = 8;
constexpr int SEE_QUIET_MARGIN = 25;
constexpr int SEE_NOISY_DEPTH = 7;
constexpr int SEE_NOISY_MARGIN = 100;

constexpr int SINGULAR_MIN_DEPTH = 8;
constexpr int SINGULAR_TABLE_DEPTH_MARGIN = 3;
constexpr int SINGULAR_MARGIN_PER_DEPTH = 4;

constexpr int LMR_MIN_DEPTH = 3;
constexpr double LMR_BASE = 0.75;
constexpr double LMR_DIVISOR = 2.25;
constexpr int LMR_HISTORY_DIVISOR = 8192;
constexpr int LMR_TABLE_MOVES = 64;

constexpr int QUIESCENCE_DELTA_MARGIN = 200;
constexpr int CURRENT_MOVE_REPORT_MS = 1000;

constexpr int MAX_TRIED_MOVES = 64;
// The game record keeps room for the legality probes that follow the last move searched.
constexpr int LAST_SEARCH_GAME_PLY = GAME_HISTORY_SIZE - 2;

// ---------------------------------------------------------------- tables

// Late-move reductions by depth and move number: log(depth) x log(move number).
struct reduction_table {
    int8_t r[MAX_SEARCH_DEPTH + 1][LMR_TABLE_MOVES];
    reduction_table() {
        for (int d = 0; d <= MAX_SEARCH_DEPTH; ++d)
            for (int m = 0; m < LMR_TABLE_MOVES; ++m)
                r[d][m] = d == 0 || m == 0 ? 0 : static_cast<int8_t>(LMR_BASE + std::log(d) * std::log(m) / LMR_DIVISOR);
    }
    int at(int depth, int number) const {
        return r[std::min(depth, MAX_SEARCH_DEPTH)][std::min(number, LMR_TABLE_MOVES - 1)];
    }
};
const reduction_table reductions;

// ---------------------------------------------------------------- helpers

// Whether side c has a piece other than pawns and the king (a null move is then safe enough).
inline bool has_non_pawn_material(const position& pos, int c) { return pos.piece_material[c] > piece_value[KING]; }

// The mover's code for the statistics: side and kind of the piece on the move's square.
inline int mover_code(const position& pos, move m) { return pos.side * PIECE_KINDS + pos.piece[move_from(m)]; }

// Counts a node of the worker's search.
inline void count_node(worker& w) { count_search_node(w.nodes, w.stop, w.limits, w.start_ms, *w.listener); }

// Whether the position `height` plies below the root is drawn: by the fifty-move rule unless the
// side to move is mated, or by repeating a position since the last capture, pawn move or pass. A
// repetition of a position inside the tree counts at once (the side that could avoid it chose it);
// one of a position from before the root counts at its third occurrence, as the rules say.
inline bool is_draw(position& pos, int height) {
    if (pos.fifty_count >= FIFTY_MOVE_LIMIT) return !side_to_move_in_check(pos) || has_legal_move(pos);
    const int limit = std::min(pos.fifty_count, pos.game_ply);
    bool seen_before_root = false;
    for (int d = 1; d <= limit; ++d) {
        const history_record& h = pos.game_history[pos.game_ply - d];
        if (h.m == NULL_MOVE) return false;
        if ((d & 1) != 0 || d < 4 || h.dynhash != pos.dynhash) continue;
        if (d < height || seen_before_root) return true;
        seen_before_root = true;
    }
    return false;
}

// Passes the turn for the null-move test. The rules' pass counts towards the fifty-move limit; here
// it must not bring that draw nearer than the real moves do.
inline void make_search_null_move(worker& w) {
    pass_on_line(w);
    --w.pos.fifty_count;
}

// The static evaluation: the table's when it has one, else computed and stored in a new entry that
// holds nothing else, so that the next visit finds it.
inline int table_or_static_evaluation(worker& w, uint64_t key, int height, const table_hit& hit) {
    if (hit.found && hit.eval != SCORE_NONE) return hit.eval;
    const int eval = static_evaluation(w);
    if (!hit.found) w.table->store(key, height, NULL_MOVE, SCORE_NONE, eval, DEPTH_EVALUATION_ONLY, bound::none);
    return eval;
}

// Notes on the ply the move made from it, by the mover's code taken before the move.
inline void record_move(worker& w, ply_state* ss, move m, int mover) {
    ss->current = m;
    ss->moved_piece = mover;
    ss->continuation = &w.history.continuation[mover][move_to(m)];
}

// The line from this ply: m, then the child's line.
inline void update_pv(ply_state* ss, move m) {
    ss->pv[0] = m;
    const int n = std::min(ss[1].pv_length, MAX_SEARCH_DEPTH - 1);
    std::memcpy(ss->pv + 1, ss[1].pv, sizeof(move) * static_cast<size_t>(n));
    ss->pv_length = n + 1;
}

// A table score is usable for a cut-off at this window.
inline bool bound_allows(const table_hit& hit, int alpha, int beta) {
    return hit.kind == bound::exact || (hit.kind == bound::lower && hit.score >= beta) ||
           (hit.kind == bound::upper && hit.score <= alpha);
}

// Adds a bonus (or malus) to a quiet move's history and its continuation after the two moves before.
inline void credit_quiet(worker& w, ply_state* ss, move m, int bonus) {
    position& pos = w.pos;
    const int from = move_from(m);
    const int to = move_to(m);
    const int code = mover_code(pos, m);
    apply_history_bonus(w.history.quiet[pos.side][from][to], bonus);
    if (ss[-1].continuation != nullptr) apply_history_bonus((*ss[-1].continuation)[code][to], bonus);
    if (ss[-2].continuation != nullptr) apply_history_bonus((*ss[-2].continuation)[code][to], bonus);
}

// The statistics after a cut-off by `best` at `depth`: a bonus for it, a malus for the moves tried
// before it of the same kind, and killers and counter move for a quiet one.
void update_statistics(worker& w, ply_state* ss, int height, move best, int depth, const move* quiets, int quiet_count,
                       const move* noisy, int noisy_count) {
    position& pos = w.pos;
    const int bonus = history_bonus(depth);
    move_history& h = w.history;
    if (!is_noisy(best)) {
        credit_quiet(w, ss, best, bonus);
        for (int i = 0; i < quiet_count; ++i) credit_quiet(w, ss, quiets[i], -bonus);
        if (ss->killers[0] != best) {
            ss->killers[1] = ss->killers[0];
            ss->killers[0] = best;
        }
        const ply_state& previous = ss[-1];
        if (height > 0 && previous.current != NULL_MOVE) h.counter[previous.moved_piece][move_to(previous.current)] = best;
    } else if (move_bits(best) & MOVE_CAPTURE) {
        const int victim = (move_bits(best) & MOVE_EP) ? PAWN : pos.piece[move_to(best)];
        apply_history_bonus(h.capture[pos.piece[move_from(best)]][move_to(best)][victim], bonus);
    }
    for (int i = 0; i < noisy_count; ++i) {
        const move m = noisy[i];
        if (!(move_bits(m) & MOVE_CAPTURE)) continue;
        const int victim = (move_bits(m) & MOVE_EP) ? PAWN : pos.piece[move_to(m)];
        apply_history_bonus(h.capture[pos.piece[move_from(m)]][move_to(m)][victim], -bonus);
    }
}

// ---------------------------------------------------------------- quiescence

int quiescence(worker& w, int height, int alpha, int beta, bool pv_node) {
    position& pos = w.pos;
    ply_state* ss = w.stack() + height;
    ss->pv_length = 0;
    if (w.stop) return SCORE_DRAW;
    count_node(w);
    if (pv_node && height > w.sel_depth) w.sel_depth = height;
    if (is_draw(pos, height)) return SCORE_DRAW;
    const bool in_check = side_to_move_in_check(pos);
    if (height >= MAX_SEARCH_DEPTH || pos.game_ply >= LAST_SEARCH_GAME_PLY)
        return in_check ? SCORE_DRAW : static_evaluation(w);

    const uint64_t key = pos.dynhash;
    const table_hit hit = w.table->probe(key, height);
    if (!pv_node && hit.found && bound_allows(hit, alpha, beta)) return hit.score;

    int best = -SCORE_INFINITE;
    int stand_pat = SCORE_NONE;
    if (!in_check) {
        stand_pat = table_or_static_evaluation(w, key, height, hit);
        ss->static_eval = stand_pat;
        if (hit.found && hit.kind != bound::none && !is_mate_score(hit.score) &&
            (hit.kind == bound::exact || (hit.kind == bound::lower) == (hit.score > stand_pat)))
            stand_pat = hit.score;
        if (stand_pat >= beta) return stand_pat;
        alpha = std::max(alpha, stand_pat);
        best = stand_pat;
    } else {
        ss->static_eval = SCORE_NONE;
    }

    const int top = pos.move_top;
    move_picker picker =
        in_check ? move_picker::for_evasions(w, height, hit.best) : move_picker::for_quiescence(w, height, hit.best);
    move best_move = NULL_MOVE;
    int legal = 0;
    for (move m = picker.next_legal(); m != NULL_MOVE; m = picker.next_legal()) {
        if (!in_check && !(move_bits(m) & MOVE_PROMOTE)) {
            const int victim = (move_bits(m) & MOVE_EP) ? PAWN : pos.piece[move_to(m)];
            if (stand_pat + piece_value[victim] + QUIESCENCE_DELTA_MARGIN <= alpha) continue;
        }
        const int mover = mover_code(pos, m);
        w.table->prefetch(key_after_move(pos, m));
        play_move(w, m);
        ++legal;
        record_move(w, ss, m, mover);
        const int v = -quiescence(w, height + 1, -beta, -alpha, pv_node);
        take_back(w);
        if (w.stop) {
            pos.move_top = top;
            return SCORE_DRAW;
        }
        if (v <= best) continue;
        best = v;
        if (v <= alpha) continue;
        best_move = m;
        if (pv_node) update_pv(ss, m);
        if (v >= beta) break;
        alpha = v;
    }
    pos.move_top = top;
    if (in_check && legal == 0) return mated_in(height);
    const bound kind = best >= beta ? bound::lower : bound::upper;
    w.table->store(key, height, best_move, best, ss->static_eval, DEPTH_QUIESCENCE, kind);
    return best;
}

// ---------------------------------------------------------------- main search

int search(worker& w, int height, int alpha, int beta, int depth, bool cut_node, bool pv_node) {
    position& pos = w.pos;
    if (depth <= 0) return quiescence(w, height, alpha, beta, pv_node);
    ply_state* ss = w.stack() + height;
    ss->pv_length = 0;
    if (w.stop) return SCORE_DRAW;
    count_node(w);
    if (pv_node && height > w.sel_depth) w.sel_depth = height;
    if (is_draw(pos, height)) return SCORE_DRAW;
    const bool in_check = side_to_move_in_check(pos);
    if (height >= MAX_SEARCH_DEPTH || pos.game_ply >= LAST_SEARCH_GAME_PLY)
        return in_check ? SCORE_DRAW : static_evaluation(w);

    // Mate distance: no line from here beats a mate already found nearer the root.
    alpha = std::max(alpha, mated_in(height));
    beta = std::min(beta, mate_in(height + 1));
    if (alpha >= beta) return alpha;

    // A singular test searches this node again without its stored move: it neither takes nor leaves
    // a bound in the table, and prunes nothing before its moves.
    const move excluded = ss->excluded;
    const bool singular_test = excluded != NULL_MOVE;
    const uint64_t key = pos.dynhash;
    const table_hit hit = w.table->probe(key, height);
    const move table_move = hit.found ? hit.best : NULL_MOVE;
    if (!pv_node && !singular_test && hit.found && hit.depth >= depth && bound_allows(hit, alpha, beta))
        return hit.score;

    // The static evaluation, sharpened by a stored bound on the same side of it.
    int eval = SCORE_NONE;
    bool improving = false;
    if (in_check) {
        ss->static_eval = SCORE_NONE;
    } else {
        ss->static_eval = eval = table_or_static_evaluation(w, key, height, hit);
        if (hit.found && hit.kind != bound::none && !is_mate_score(hit.score) &&
            (hit.kind == bound::exact || (hit.kind == bound::lower) == (hit.score > eval)))
            eval = hit.score;
        const int earlier = ss[-2].static_eval;
        improving = earlier != SCORE_NONE && ss->static_eval > earlier;
    }
    ss[1].killers[0] = ss[1].killers[1] = NULL_MOVE;

    if (!pv_node && !in_check && !singular_test) {
        // Razoring: so far below alpha that only a capture could help; quiescence decides.
        if (depth <= RAZORING_DEPTH && eval + RAZORING_MARGIN * depth < alpha) {
            const int v = quiescence(w, height, alpha, alpha + 1, false);
            if (v <= alpha) return v;
        }
        // Reverse futility: far enough above beta that a quiet move would not lose it.
        if (depth < REVERSE_FUTILITY_DEPTH && eval - REVERSE_FUTILITY_MARGIN * (depth - (improving ? 1 : 0)) >= beta &&
            eval < SCORE_MATE_BOUND)
            return eval;
        // Null move: passing still holds beta, so a real move will too; never twice in a row.
        if (depth >= NULL_MOVE_MIN_DEPTH && eval >= beta && height >= w.null_move_min_ply && ss[-1].current != NULL_MOVE &&
            has_non_pawn_material(pos, pos.side)) {
            const int r = NULL_MOVE_BASE_REDUCTION + depth / NULL_MOVE_DEPTH_DIVISOR +
                          std::min((eval - beta) / NULL_MOVE_MARGIN_DIVISOR, NULL_MOVE_MARGIN_MAX_REDUCTION);
            ss->current = NULL_MOVE;
            ss->moved_piece = 0;
            ss->continuation = nullptr;
            make_search_null_move(w);
            int v = -search(w, height + 1, -beta, -beta + 1, depth - r, !cut_node, false);
            take_back_pass(w);
            if (w.stop) return SCORE_DRAW;
            if (v >= beta) {
                if (v >= SCORE_MATE_BOUND) v = beta;
                if (w.null_move_min_ply != 0 || depth < NULL_MOVE_VERIFICATION_DEPTH) return v;
                // Deep down a verification without null moves near the root guards against zugzwang.
                w.null_move_min_ply = height + 3 * (depth - r) / 4;
                const int verified = search(w, height, beta - 1, beta, depth - r, false, false);
                w.null_move_min_ply = 0;
                if (verified >= beta) return v;
            }
        }
    }

    // Without a stored move the node is likely new: search it a ply shallower.
    if (table_move == NULL_MOVE && depth >= IIR_MIN_DEPTH && (pv_node || cut_node)) --depth;

    // Whether the stored move may be singular: its bound is deep enough and not only an upper one.
    // Singular extensions stop twice the iteration's depth from the root, so that a line of forced
    // moves cannot keep its depth for ever.
    const bool singular_candidate = !singular_test && !in_check && depth >= SINGULAR_MIN_DEPTH &&
                                    height < 2 * w.root_depth && hit.found &&
                                    table_move != NULL_MOVE && hit.kind != bound::upper && hit.kind != bound::none &&
                                    hit.depth >= depth - SINGULAR_TABLE_DEPTH_MARGIN && !is_mate_score(hit.score);

    const int top = pos.move_top;
    move_picker picker = in_check ? move_picker::for_evasions(w, height, table_move) : move_picker(w, height, table_move);
    move quiets_tried[MAX_TRIED_MOVES];
    move noisy_tried[MAX_TRIED_MOVES];
    int quiet_count = 0;
    int noisy_count = 0;
    int best = -SCORE_INFINITE;
    move best_move = NULL_MOVE;
    int move_count = 0;  // legal moves looked at, searched or pruned
    int searched = 0;
    const int late_move_limit = (3 + depth * depth) / (improving ? 1 : 2);
    const bool may_prune = height > 0 && has_non_pawn_material(pos, pos.side);

    for (move m = picker.next_legal(); m != NULL_MOVE; m = picker.next_legal()) {
        if (m == excluded) continue;
        ++move_count;
        const bool quiet = !is_noisy(m);
        const int history = quiet ? w.history.quiet_score(pos.side, mover_code(pos, m), move_from(m), move_to(m),
                                                          ss[-1].continuation, ss[-2].continuation)
                                  : 0;
        const int reduction = reductions.at(depth, move_count);
        // Whether m checks, found once when first asked.
        int check_known = -1;
        auto checks = [&] {
            if (check_known < 0) check_known = gives_check(pos, m) ? 1 : 0;
            return check_known == 1;
        };

        // Moves far from mattering near the leaves are not searched at all; quiet checks always are.
        if (may_prune && best > -SCORE_MATE_BOUND) {
            if (quiet) {
                const int lmr_depth = std::max(depth - 1 - reduction, 0);
                const bool late = depth <= LATE_MOVE_PRUNING_DEPTH && move_count > late_move_limit;
                if (late) picker.skip_quiet_moves();
                const bool futile = !in_check && lmr_depth < FUTILITY_DEPTH &&
                                    ss->static_eval + FUTILITY_BASE + FUTILITY_PER_DEPTH * lmr_depth <= alpha;
                if ((late || futile ||
                     (lmr_depth < SEE_QUIET_DEPTH &&
                      !exchange_at_least(pos, m, -SEE_QUIET_MARGIN * lmr_depth * lmr_depth))) &&
                    !checks())
                    continue;
            } else if (depth < SEE_NOISY_DEPTH && !exchange_at_least(pos, m, -SEE_NOISY_MARGIN * depth)) {
                continue;
            }
        }

        // The stored move is searched a ply deeper when every other move falls well short of its
        // score (singular); when even without it the node holds beta, it is cut at once; when it
        // holds beta only by its stored score, a ply shallower. A check that loses no material by
        // the exchange count is searched a ply deeper too.
        int extension = 0;
        if (singular_candidate && m == table_move) {
            const int singular_beta = hit.score - SINGULAR_MARGIN_PER_DEPTH * depth;
            ss->excluded = m;
            const int v = search(w, height, singular_beta - 1, singular_beta, (depth - 1) / 2, cut_node, false);
            ss->excluded = NULL_MOVE;
            if (w.stop) {
                pos.move_top = top;
                return SCORE_DRAW;
            }
            if (v < singular_beta) extension = 1;
            else if (singular_beta >= beta) {
                pos.move_top = top;
                return singular_beta;
            } else if (hit.score >= beta) extension = -1;
        }
        const int mover = mover_code(pos, m);
        const bool gives_check = checks();
        if (extension == 0 && gives_check && exchange_at_least(pos, m, 0)) extension = 1;
        w.table->prefetch(key_after_move(pos, m));
        play_move(w, m);
        ++searched;
        record_move(w, ss, m, mover);
        const int new_depth = depth - 1 + extension;

        int v;
        if (depth >= LMR_MIN_DEPTH && move_count > 1 + (pv_node ? 1 : 0) && (quiet || picker.last_was_losing())) {
            int r = reduction;
            if (!pv_node) ++r;
            if (cut_node) ++r;
            // A capture stored as best here makes a quiet move less likely to matter.
            if (table_move != NULL_MOVE && is_noisy(table_move)) ++r;
            if (!improving) ++r;
            if (picker.last_was_quiet() && (m == ss->killers[0] || m == ss->killers[1])) --r;
            if (gives_check) --r;
            r -= history / LMR_HISTORY_DIVISOR;
            const int reduced = std::clamp(new_depth - r, 1, new_depth);
            v = -search(w, height + 1, -alpha - 1, -alpha, reduced, true, false);
            if (v > alpha && reduced < new_depth) v = -search(w, height + 1, -alpha - 1, -alpha, new_depth, !cut_node, false);
        } else if (!pv_node || move_count > 1) {
            v = -search(w, height + 1, -alpha - 1, -alpha, new_depth, !cut_node, false);
        } else {
            v = alpha + 1;  // the first move of a principal-variation node: the full window below
        }
        if (pv_node && (move_count == 1 || v > alpha)) v = -search(w, height + 1, -beta, -alpha, new_depth, false, true);
        take_back(w);
        if (w.stop) {
            pos.move_top = top;
            return SCORE_DRAW;
        }

        if (v > best) {
            best = v;
            if (v > alpha) {
                best_move = m;
                if (pv_node) update_pv(ss, m);
                if (v >= beta) break;
                alpha = v;
            }
        }
        if (m != best_move) {
            if (quiet && quiet_count < MAX_TRIED_MOVES) quiets_tried[quiet_count++] = m;
            else if (!quiet && noisy_count < MAX_TRIED_MOVES) noisy_tried[noisy_count++] = m;
        }
    }
    pos.move_top = top;

    // Nothing is pruned before a move has been searched, so no move searched means none is legal (in
    // a singular test: none beside the one left out, which then fails low).
    if (searched == 0) return singular_test ? alpha : in_check ? mated_in(height) : SCORE_DRAW;
    if (best >= beta) update_statistics(w, ss, height, best_move, depth, quiets_tried, quiet_count, noisy_tried, noisy_count);
    const bound kind = best >= beta ? bound::lower : pv_node && best_move != NULL_MOVE ? bound::exact : bound::upper;
    if (!singular_test) w.table->store(key, height, best_move, best, ss->static_eval, depth, kind);
    return best;
}

// ---------------------------------------------------------------- root

// Searches every root move from pv_index on; each keeps its score when it is the first or raises
// alpha, and -SCORE_INFINITE otherwise, so that sorting by score leaves the best first.
int search_root(worker& w, int alpha, int beta, int depth) {
    position& pos = w.pos;
    w.root_depth = depth;
    ply_state* ss = w.stack();
    ss->pv_length = 0;
    ss->static_eval = side_to_move_in_check(pos) ? SCORE_NONE : static_evaluation(w);
    ss[1].killers[0] = ss[1].killers[1] = NULL_MOVE;
    count_node(w);
    int best = -SCORE_INFINITE;
    for (int i = w.pv_index; i < w.root_count; ++i) {
        root_move& rm = w.root_moves[i];
        const move m = rm.m;
        const int number = i + 1;
        if (ms_since(w.start_ms) >= CURRENT_MOVE_REPORT_MS) w.listener->current_move(depth, m, number);
        const uint64_t nodes_before = w.nodes;
        const bool quiet = !is_noisy(m);
        const int mover = mover_code(pos, m);
        play_move(w, m);
        record_move(w, ss, m, mover);
        const bool gives_check = side_to_move_in_check(pos);
        const int new_depth = depth - 1 + (gives_check ? 1 : 0);
        int v;
        if (i == w.pv_index) {
            v = -search(w, 1, -beta, -alpha, new_depth, false, true);
        } else {
            int reduced = new_depth;
            if (depth >= LMR_MIN_DEPTH && quiet && !gives_check && number > 3)
                reduced = std::clamp(new_depth - reductions.at(depth, number), 1, new_depth);
            v = -search(w, 1, -alpha - 1, -alpha, reduced, true, false);
            if (v > alpha && reduced < new_depth) v = -search(w, 1, -alpha - 1, -alpha, new_depth, false, false);
            if (v > alpha && v < beta) v = -search(w, 1, -beta, -alpha, new_depth, false, true);
        }
        take_back(w);
        if (w.stop) break;
        rm.nodes += w.nodes - nodes_before;
        if (i == w.pv_index || v > alpha) {
            rm.score = v;
            rm.sel_depth = w.sel_depth;
            rm.pv[0] = m;
            const int n = std::min(ss[1].pv_length, MAX_SEARCH_DEPTH - 1);
            std::memcpy(rm.pv + 1, ss[1].pv, sizeof(move) * static_cast<size_t>(n));
            rm.pv_length = n + 1;
            if (i != w.pv_index && w.pv_index == 0) ++w.best_move_changes;
        } else {
            rm.score = -SCORE_INFINITE;
        }
        if (v > best) {
            best = v;
            if (v > alpha) {
                alpha = v;
                if (v >= beta) break;
            }
        }
    }
    return best;
}

// ---------------------------------------------------------------- iterations

// Fills the root moves: every legal move, or those of the limits' list that are legal.
void collect_root_moves(worker& w) {
    position& pos = w.pos;
    const int first = pos.move_top;
    generate_moves_unscored(pos);
    const int last = pos.move_top;
    w.root_count = 0;
    for (int i = first; i < last; ++i) {
        const move m = pos.move_stack[i].m;
        if (w.limits.search_move_count > 0 &&
            std::find(w.limits.search_moves, w.limits.search_moves + w.limits.search_move_count, m) ==
                w.limits.search_moves + w.limits.search_move_count)
            continue;
        if (!makemove(pos, m)) continue;
        takeback(pos);
        root_move& rm = w.root_moves[w.root_count++];
        rm = root_move{};
        rm.m = m;
        rm.score = rm.previous_score = -SCORE_INFINITE;
        rm.pv[0] = m;
        rm.pv_length = 1;
    }
    pos.move_top = first;
}

// Sorts root moves [from, to) by score, the order of equals kept.
void sort_root_moves(worker& w, int from, int to) {
    std::stable_sort(w.root_moves + from, w.root_moves + to,
                     [](const root_move& a, const root_move& b) { return a.score > b.score; });
}

// The nodes of the worker and of its helpers as they last published them.
uint64_t team_nodes(const worker& w) {
    uint64_t nodes = w.nodes;
    for (int i = 0; i < w.helper_count; ++i) nodes += w.helpers[i]->published_nodes.load(std::memory_order_relaxed);
    return nodes;
}

// Tells the listener of a line: line `multipv` (from 1) after an iteration, or a bound within one.
void report_line(worker& w, int depth, const root_move& rm, int score, score_bound kind, int multipv) {
    search_report r{};
    r.depth = depth;
    r.sel_depth = std::max(rm.sel_depth, depth);
    r.multipv = multipv;
    r.score = score;
    r.mate_moves = is_mate_score(score) ? mate_in_moves(score) : 0;
    r.kind = kind;
    r.nodes = team_nodes(w);
    r.time_ms = ms_since(w.start_ms);
    r.hashfull = w.table->hashfull();
    r.pv = rm.pv;
    r.pv_length = rm.pv_length;
    w.listener->iteration(r);
}

// One line of an iteration at `depth`: the root moves from pv_index on, with an aspiration window
// around the line's last score, widened on each failure. Returns false when the search was stopped
// inside it.
bool search_line(worker& w, int depth) {
    const int previous = w.root_moves[w.pv_index].previous_score;
    const int multipv = w.pv_index + 1;
    int delta = ASPIRATION_DELTA;
    int alpha = -SCORE_INFINITE;
    int beta = SCORE_INFINITE;
    if (depth >= ASPIRATION_FIRST_DEPTH && !is_mate_score(previous)) {
        alpha = std::max(previous - delta, -SCORE_INFINITE);
        beta = std::min(previous + delta, SCORE_INFINITE);
    }
    for (;;) {
        w.sel_depth = 0;
        const int v = search_root(w, alpha, beta, depth);
        sort_root_moves(w, w.pv_index, w.root_count);
        if (w.stop) return false;
        if (v <= alpha) {
            report_line(w, depth, w.root_moves[w.pv_index], v, score_bound::upper, multipv);
            beta = (alpha + beta) / 2;
            alpha = std::max(v - delta, -SCORE_INFINITE);
        } else if (v >= beta) {
            report_line(w, depth, w.root_moves[w.pv_index], v, score_bound::lower, multipv);
            beta = std::min(v + delta, SCORE_INFINITE);
        } else {
            return true;
        }
        delta += delta / 2;
    }
}

// The number of lines an iteration searches: the limits' MultiPV, at most every root move.
int line_count(const worker& w) { return std::clamp(w.limits.multipv, 1, w.root_count); }

// One iteration at `depth`: each of the best lines in turn, the lines found so far kept best first.
// Returns false when the search was stopped inside it.
bool search_iteration(worker& w, int depth) {
    for (int i = 0; i < w.root_count; ++i) {
        w.root_moves[i].previous_score = w.root_moves[i].score;
        w.root_moves[i].nodes = 0;
    }
    const int lines = line_count(w);
    for (w.pv_index = 0; w.pv_index < lines; ++w.pv_index) {
        if (!search_line(w, depth)) {
            w.pv_index = 0;
            return false;
        }
        sort_root_moves(w, 0, w.pv_index + 1);
    }
    w.pv_index = 0;
    return true;
}

// Whether the limits end the search after a finished iteration at `depth`.
bool limits_reached(worker& w, int depth, double instability) {
    const search_limits& l = w.limits;
    const int score = w.root_moves[0].score;
    if (l.mate > 0 && score >= SCORE_MATE_BOUND && mate_in_moves(score) <= l.mate) return true;
    if (l.depth > 0 && depth >= l.depth) return true;
    if (depth >= MAX_SEARCH_DEPTH - 1) return true;
    if (l.soft_nodes != 0 && w.nodes >= l.soft_nodes) return true;
    if (l.until_stopped) return false;
    // A single legal move needs no more thought.
    if (w.root_count == 1 && l.soft_ms > 0) return true;
    uint64_t iteration_nodes = 0;
    for (int i = 0; i < w.root_count; ++i) iteration_nodes += w.root_moves[i].nodes;
    iteration_trend trend{};
    trend.instability = instability;
    trend.score_drop = w.previous_best_score == SCORE_NONE ? 0 : std::max(0, w.previous_best_score - score);
    trend.best_move_share = iteration_nodes != 0 ? static_cast<double>(w.root_moves[0].nodes) / iteration_nodes : 0.0;
    return ends_after_iteration(time_budget{l.soft_ms, l.hard_ms}, ms_since(w.start_ms), trend);
}

// Fresh per-search state: counts, the stack and the killers.
void start_search(worker& w, transposition_table& table, const search_limits& limits, search_listener& listener) {
    w.start_ms = get_ms();
    w.limits = limits;
    w.listener = &listener;
    w.table = &table;
    w.nodes = 0;
    w.sel_depth = 0;
    w.stop = false;
    w.null_move_min_ply = 0;
    w.pv_index = 0;
    w.best_move_changes = 0;
    w.previous_best_score = SCORE_NONE;
    for (ply_state& s : w.stack_storage) {
        s.current = NULL_MOVE;
        s.moved_piece = 0;
        s.continuation = nullptr;
        s.static_eval = SCORE_NONE;
        s.killers[0] = s.killers[1] = NULL_MOVE;
        s.excluded = NULL_MOVE;
        s.pv_length = 0;
    }
    if (!w.team_member) table.new_search();
}

// Whether helper `index` leaves out the iteration at `depth`, so that the helpers spread over the
// depths: helper i skips blocks of SKIP_SIZE[j] depths in turn, from SKIP_PHASE[j] on (j = i - 1
// modulo the table's size).
bool helper_skips(int index, int depth) {
    constexpr int SKIP_SIZE[] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
    constexpr int SKIP_PHASE[] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
    constexpr int PATTERNS = static_cast<int>(std::size(SKIP_SIZE));
    if (index == 0) return false;
    const int j = (index - 1) % PATTERNS;
    return ((depth + SKIP_PHASE[j]) / SKIP_SIZE[j]) % 2 != 0;
}

}  // namespace

// Iterative deepening on the worker's copy of the root until a limit or the listener stops it.
search_result run_search(worker& w, const position& root, transposition_table& table, const search_limits& limits,
                         search_listener& listener) {
    copy_position(w.pos, root, w.moves);
    start_search(w, table, limits, listener);
    start_line(w);
    collect_root_moves(w);
    search_result result{NULL_MOVE, NULL_MOVE, SCORE_DRAW, 0};
    if (w.root_count == 0) {
        result.score = side_to_move_in_check(w.pos) ? mated_in(0) : SCORE_DRAW;
        return result;
    }
    constexpr double INSTABILITY_DECAY = 0.5;
    double instability = 0;
    for (int depth = 1; depth < MAX_SEARCH_DEPTH; ++depth) {
        if (helper_skips(w.helper_index, depth)) continue;
        w.best_move_changes = 0;
        const move best_before = w.root_moves[0].m;
        const bool finished = search_iteration(w, depth);
        if (!finished) {
            // The line to play as the interrupted iteration left it.
            if (result.depth > 0)
                report_line(w, result.depth, w.root_moves[0], root_score(w.root_moves[0]), score_bound::exact, 1);
            break;
        }
        result.depth = depth;
        for (int k = 0; k < line_count(w); ++k)
            report_line(w, depth, w.root_moves[k], w.root_moves[k].score, score_bound::exact, k + 1);
        instability = instability * INSTABILITY_DECAY + w.best_move_changes + (w.root_moves[0].m != best_before ? 1 : 0);
        if (limits_reached(w, depth, depth > 1 ? instability : 0.0)) break;
        w.previous_best_score = w.previous_best_score == SCORE_NONE
                                    ? w.root_moves[0].score
                                    : (w.previous_best_score + w.root_moves[0].score) / 2;
    }
    const root_move& best = w.root_moves[0];
    result.best = best.m;
    result.ponder = best.pv_length > 1 ? best.pv[1] : NULL_MOVE;
    result.score = root_score(best);
    return result;
}

// Every page written once.
void touch_worker(worker& w) {
    std::memset(static_cast<void*>(&w.pos), 0, sizeof w.pos);
    std::memset(static_cast<void*>(w.moves), 0, sizeof w.moves);
}

// Zeroes the ordering statistics.
void clear_worker(worker& w) {
    std::memset(static_cast<void*>(&w.history), 0, sizeof w.history);
    w.pawns.clear();
}

}  // namespace play
