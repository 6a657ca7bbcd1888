// The playing search answering "go".
#include "front/uci_playing_searcher.h"

#include <algorithm>
#include <cstdint>

#include "classic/time_control.h"
#include "common/clock.h"
#include "common/search_limits.h"
#include "common/table_memory.h"
#include "front/uci_input.h"
#include "front/uci_output.h"
#include "front/uci_ponder_reply.h"
#include "front/uci_position.h"
#include "front/uci_skill.h"
#include "play/mate_search.h"
#include "play/search.h"
#include "play/search_team.h"
#include "play/skill.h"
#include "play/time_use.h"
#include "rules/game_position.h"
#include "rules/notation.h"
#include "rules/position.h"

namespace uci_mode {

namespace {

// The playing search's state and its table, laid over the table memory both searches share.
play::worker play_worker;
play::transposition_table play_table;
// Its helpers, for "Threads" above 1.
play::search_team play_team;

// The playing search's limits from a request and its plan, of which `spent_ms` is used already: its
// own time budgets from the clock, the plan's hard limit for a fixed move time.
search_limits playing_search_limits(const go_request& request, const search_plan& plan, int spent_ms,
                                    int move_overhead_ms) {
    search_limits l;
    if (request.depth || request.mate || plan.depth == SHORTEST_SEARCH_DEPTH) l.depth = plan.depth;
    if (request.mate) l.mate = *request.mate;
    if (plan.nodes) l.nodes = static_cast<uint64_t>(*plan.nodes);
    l.until_stopped = plan.analysis;
    if (plan.analysis || plan.hard_ms >= UNLIMITED_MOVE_TIME_MS) return l;
    play::time_budget b{plan.hard_ms, plan.hard_ms};
    if (!request.move_time_ms && plan.depth != SHORTEST_SEARCH_DEPTH) {
        const int increment = request.increment_ms[side].value_or(0);
        const int clock = request.time_ms[side].value_or(increment);
        b = play::plan_time(clock, increment, request.moves_to_go.value_or(0), move_overhead_ms);
    }
    l.soft_ms = std::max(1, b.soft_ms - spent_ms);
    l.hard_ms = std::max(1, b.hard_ms - spent_ms);
    return l;
}

// The limits less what `spent_ms` of them is gone.
void take_time_from_limits(search_limits& l, int spent_ms) {
    if (l.hard_ms > 0) l.hard_ms = std::max(1, l.hard_ms - spent_ms);
    if (l.soft_ms > 0) l.soft_ms = std::max(1, l.soft_ms - spent_ms);
}

// The playing search's reports as info lines, and its poll of what the input asked.
class uci_listener : public search_listener {
public:
    explicit uci_listener(int multipv) : multipv_(multipv) {}

    // One info line per finished iteration or aspiration failure, of the lines "MultiPV" asks for
    // (a weakened level searches more, to choose from).
    void iteration(const search_report& r) override {
        if (r.multipv > multipv_) return;
        const unsigned long long nps =
            r.nodes * MS_PER_SECOND / static_cast<unsigned long long>(r.time_ms > 0 ? r.time_ms : 1);
        char score[32];
        format_score(r, score, sizeof score);
        const char* kind = r.kind == score_bound::lower ? " lowerbound" : r.kind == score_bound::upper ? " upperbound" : "";
        const std::lock_guard<std::mutex> whole(line_mutex);
        std::fprintf(protocol_out,
                     "info depth %d seldepth %d multipv %d score %s%s nodes %llu nps %llu hashfull %d time %d pv",
                     r.depth, r.sel_depth, r.multipv, score, kind, static_cast<unsigned long long>(r.nodes), nps,
                     r.hashfull, r.time_ms);
        for (int i = 0; i < r.pv_length; ++i) std::fprintf(protocol_out, " %s", uci_move_text(r.pv[i]));
        end_line();
    }
    // The root move being searched.
    void current_move(int depth, move m, int number) override {
        send("info depth %d currmove %s currmovenumber %d", depth, uci_move_text(m), number);
    }
    bool poll() override { return input_ends_search(); }

private:
    int multipv_;
};

// "go mate N": the playing search to 2N - 1 plies, which ends at a mate in N moves or fewer; when it
// finds none, the full-width mate search in the time left, and without a mate the playing search's move.
answer search_for_mate(search_limits limits, uci_listener& listener) {
    const int started = get_ms();
    const play::search_result searched = play_team.search(play_worker, game_position, play_table, limits, listener);
    const answer played{searched.best,
                        searched.best != NULL_MOVE ? expected_reply(play_worker, play_table, searched.best) : NULL_MOVE};
    const bool mated = searched.score >= play::SCORE_MATE_BOUND && play::mate_in_moves(searched.score) <= limits.mate;
    if (mated || searched.best == NULL_MOVE || stop_requested || input_over) return played;
    take_time_from_limits(limits, ms_since(started));
    const play::mate_search_result mate = play::find_mate(play_worker.pos, limits.mate, limits, listener);
    if (!mate.found) return played;
    return {mate.line[0], mate.line_length > 1 ? mate.line[1] : NULL_MOVE};
}

class playing_uci_searcher : public uci_searcher {
public:
    // The limits of the request, then the search at the level asked for: below full strength with
    // its node budget and lines, and the move drawn among them.
    answer search(const go_search& go, int spent_ms) override {
        search_limits limits = playing_search_limits(go.request, go.plan, spent_ms, go.move_overhead_ms);
        limits.multipv = go.multipv;
        limits.search_move_count = go.search_moves.count;
        std::copy(go.search_moves.moves, go.search_moves.moves + go.search_moves.count, limits.search_moves);
        uci_listener listener(go.multipv);
        const bool weakened = play::is_weakened(go.level);
        // The strength levels are calibrated on one thread.
        play_team.set_threads(weakened ? 1 : go.threads);
        if (go.request.mate) return search_for_mate(limits, listener);
        const play::skill_plan plan = weakened ? play::plan_for_level(go.level) : play::skill_plan{};
        if (weakened) {
            limits.soft_nodes = plan.node_budget;
            limits.multipv = std::max(limits.multipv, plan.lines);
        }
        const play::search_result result = play_team.search(play_worker, game_position, play_table, limits, listener);
        if (result.best == NULL_MOVE) return {NULL_MOVE, NULL_MOVE};
        const move best = weakened ? play::choose_weakened_move(play_worker, plan, uniform_random()) : result.best;
        return {best, expected_reply(play_worker, play_table, best)};
    }

    // The worker's time limits counted again from the search's time now.
    void start_timing(const go_search& timed) override {
        search_limits& l = play_worker.limits;
        const search_limits timed_limits = playing_search_limits(timed.request, timed.plan, 0, timed.move_overhead_ms);
        const int now = ms_since(play_worker.start_ms);
        l.until_stopped = false;
        l.soft_ms = timed_limits.soft_ms > 0 ? now + timed_limits.soft_ms : 0;
        l.hard_ms = timed_limits.hard_ms > 0 ? now + timed_limits.hard_ms : 0;
    }

    // The playing search's table over the table's memory, as it is now, and the worker in memory.
    void attach_table() override {
        play_table.attach(transposition_memory.data(), transposition_memory.bytes());
        play::touch_worker(play_worker);
    }

    // The table and the worker's statistics cleared.
    void clear() override {
        play_table.clear();
        play::clear_worker(play_worker);
        play_team.clear_helpers();
    }

    // It does all the options ask, but that the strength levels search on one thread.
    void tell_what_it_ignores(int, bool weakened, int threads) const override {
        if (weakened && threads > 1)
            send_info_string("Skill Level and UCI_LimitStrength search on one thread, as they were measured");
    }
};

}  // namespace

// Made at first use.
uci_searcher& playing_searcher() {
    static playing_uci_searcher searcher;
    return searcher;
}

play::worker& playing_worker() { return play_worker; }

}  // namespace uci_mode
