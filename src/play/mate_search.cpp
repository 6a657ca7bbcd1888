// The full-width mate search: the attacker needs one move that mates within the plies left, the
// defender loses when every legal move does; checks are tried first, and the last ply tries checks only.
#include "play/mate_search.h"

#include <algorithm>
#include <vector>

#include "common/clock.h"
#include "play/node_count.h"
#include "rules/attacks.h"
#include "rules/gives_check.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/position.h"

namespace play {

namespace {

constexpr int MAX_LINE = 2 * MAX_MATE_MOVES;
// The game record keeps room for the legality probes after the last move searched.
constexpr int GAME_PLIES_KEPT_FREE = 2;

// What is known of an attacker's position: mated within `plies`, or no mate within `plies`.
struct proof_entry {
    uint64_t key;
    int plies;
    bool mate;
};
constexpr int PROOF_TABLE_ENTRIES = 1 << 16;

// Order scores: checks first, then captures, then the rest.
constexpr int CHECK_ORDER = 2;
constexpr int CAPTURE_ORDER = 1;

struct mate_prover {
    position& pos;
    // What this proof has learnt so far, its own so that provers on other threads never meet.
    std::vector<proof_entry> proofs = std::vector<proof_entry>(PROOF_TABLE_ENTRIES);
    const search_limits& limits;
    search_listener& listener;
    int start_ms;
    uint64_t nodes = 0;
    bool stop = false;
    // Whether a mate known from the table ends the search there: it does while a mate is sought, but
    // the line is lost at such a node, so the whole line is then found again without them.
    bool trust_known_mates = true;
    move line[MAX_LINE + 1][MAX_LINE + 1] = {};
    int line_length[MAX_LINE + 1] = {};

    mate_prover(position& p, const search_limits& l, search_listener& s)
        : pos(p), limits(l), listener(s), start_ms(get_ms()) {}

    // Counts a node of the proof.
    void count_node() { count_search_node(nodes, stop, limits, start_ms, listener); }

    // The line from `height`: m, then the line below it.
    void take_line(int height, move m) {
        line[height][height] = m;
        const int end = std::max(line_length[height + 1], height + 1);
        for (int j = height + 1; j < end; ++j) line[height][j] = line[height + 1][j];
        line_length[height] = end;
    }

    // Whether the root may play m.
    bool root_may_play(move m) const {
        if (limits.search_move_count == 0) return true;
        const move* end = limits.search_moves + limits.search_move_count;
        return std::find(limits.search_moves, end, m) != end;
    }

    // The moves of the side to move from move_top on, ordered: checks first (when `checks` is asked),
    // then captures. Returns the first index; move_top is the end.
    int ordered_moves(bool checks) {
        const int first = pos.move_top;
        generate_moves_unscored(pos);
        for (int i = first; i < pos.move_top; ++i) {
            const move m = pos.move_stack[i].m;
            const bool special = (move_bits(m) & (MOVE_CASTLE | MOVE_EP)) != 0;
            pos.move_stack[i].score = checks && !special && gives_check(pos, m)       ? CHECK_ORDER
                                  : (move_bits(m) & MOVE_CAPTURE) != 0 ? CAPTURE_ORDER
                                                                         : 0;
        }
        std::stable_sort(pos.move_stack + first, pos.move_stack + pos.move_top,
                         [](const move_entry& a, const move_entry& b) { return a.score > b.score; });
        return first;
    }

    // Whether the side to move, the attacker, mates within `plies` (odd) plies.
    bool attacker(int plies, int height) {
        line_length[height] = height;
        count_node();
        if (stop) return false;
        proof_entry& known = proofs[pos.dynhash & (PROOF_TABLE_ENTRIES - 1)];
        if (known.key == pos.dynhash && height > 0) {
            if (known.mate && known.plies <= plies && trust_known_mates) return true;
            if (!known.mate && known.plies >= plies) return false;
        }
        const int first = ordered_moves(true);
        const int last = pos.move_top;
        bool mates = false;
        for (int i = first; i < last && !mates && !stop; ++i) {
            const move m = pos.move_stack[i].m;
            if (height == 0 && !root_may_play(m)) continue;
            // On the last ply only a check can mate.
            const bool special = (move_bits(m) & (MOVE_CASTLE | MOVE_EP)) != 0;
            if (plies == 1 && !special && pos.move_stack[i].score != CHECK_ORDER) continue;
            if (!makemove(pos, m)) continue;
            mates = defender(plies - 1, height + 1);
            takeback(pos);
            if (mates) take_line(height, m);
        }
        pos.move_top = first;
        // The root's answer may hold for its listed moves only.
        if (!stop && height > 0) known = proof_entry{pos.dynhash, plies, mates};
        return mates && !stop;
    }

    // Whether the side to move, the defender, is mated now or within `plies` (even) plies whatever
    // it plays; its line is the one of the longest defence.
    bool defender(int plies, int height) {
        line_length[height] = height;
        count_node();
        if (stop) return false;
        const bool in_check = side_to_move_in_check(pos);
        if (plies == 0 && !in_check) return false;
        const int first = ordered_moves(false);
        const int last = pos.move_top;
        bool any_legal = false;
        bool mated = true;
        int longest = 0;  // the line shown is the longest defence
        for (int i = first; i < last && mated && !stop; ++i) {
            const move m = pos.move_stack[i].m;
            if (!makemove(pos, m)) continue;
            any_legal = true;
            mated = plies > 0 && attacker(plies - 1, height + 1);
            takeback(pos);
            if (mated && line_length[height + 1] > longest) {
                longest = line_length[height + 1];
                take_line(height, m);
            }
        }
        pos.move_top = first;
        if (!any_legal) return in_check;
        return mated && !stop;
    }
};

// The report of a mate in `moves` found at `plies`.
void report_mate(const mate_prover& p, int plies, int moves) {
    search_report r{};
    r.depth = plies;
    r.sel_depth = plies;
    r.multipv = 1;
    r.score = mate_in(plies);
    r.mate_moves = moves;
    r.kind = score_bound::exact;
    r.nodes = p.nodes;
    r.time_ms = ms_since(p.start_ms);
    r.pv = p.line[0];
    r.pv_length = p.line_length[0];
    p.listener.iteration(r);
}

}  // namespace

// Mates in 1, 2, ... `moves` moves, each proved or refuted in full before the next.
mate_search_result find_mate(position& pos, int moves, const search_limits& limits, search_listener& listener) {
    mate_prover prover(pos, limits, listener);
    mate_search_result result{};
    const int room = (GAME_HISTORY_SIZE - GAME_PLIES_KEPT_FREE - pos.game_ply + 1) / 2;
    const int longest = std::min({moves, MAX_MATE_MOVES, room});
    for (int k = 1; k <= longest; ++k) {
        const int plies = 2 * k - 1;
        if (!prover.attacker(plies, 0)) {
            if (prover.stop) break;
            result.depth = plies;
            continue;
        }
        if (prover.line_length[0] < plies) {
            prover.trust_known_mates = false;
            prover.attacker(plies, 0);
        }
        result.found = true;
        result.moves = k;
        result.line_length = prover.line_length[0];
        std::copy(prover.line[0], prover.line[0] + result.line_length, result.line);
        report_mate(prover, plies, k);
        break;
    }
    result.nodes = prover.nodes;
    return result;
}

}  // namespace play
