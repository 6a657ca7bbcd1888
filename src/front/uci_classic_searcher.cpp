// The fixed search answering "go": under `go depth D` it searches exactly the tree of the console's
// `sd D`.
#include "front/uci_classic_searcher.h"

#include <cstdint>

#include "classic/hash.h"
#include "classic/ordering.h"
#include "classic/search.h"
#include "classic/search_lines.h"
#include "classic/think.h"
#include "classic/time_control.h"
#include "common/search_limits.h"
#include "front/uci_input.h"
#include "front/uci_output.h"
#include "front/uci_position.h"
#include "rules/notation.h"

namespace uci_mode {

namespace {

// The fixed search's limits from a plan, as one value: its depth (none when it plays by time), node
// count and time budgets, of which `spent_ms` is gone already.
search_limits classic_search_limits(const search_plan& plan, int spent_ms) {
    search_limits l;
    if (plan.depth != PLAY_BY_TIME_DEPTH) l.depth = plan.depth;
    if (plan.nodes) l.nodes = static_cast<uint64_t>(*plan.nodes);
    l.until_stopped = plan.analysis;
    l.hard_ms = plan.hard_ms > spent_ms ? plan.hard_ms - spent_ms : 1;
    l.soft_ms = plan.soft_ms == 0 ? 0 : (plan.soft_ms > spent_ms ? plan.soft_ms - spent_ms : 1);
    return l;
}

// The fixed search's settings from its limits.
void apply_classic_limits(const search_limits& l) {
    clock_ms = 0;
    depth_limit = l.depth != 0 ? l.depth : PLAY_BY_TIME_DEPTH;
    move_time_ms = l.hard_ms;
    soft_stop_ms = l.soft_ms;
}

// The fixed search's finished iterations as info lines, and its poll at every time check: the node
// limit, then the input. The search's own counter wraps at 32 bits, so the count goes on in 64 bits
// from each reading of it; it is read at every time check, long before a wrap.
class classic_uci_lines : public search_listener {
public:
    explicit classic_uci_lines(uint64_t node_limit) : node_limit_(node_limit) {}

    void iteration(const search_report& r) override {
        const unsigned long long counted = count_nodes();
        const unsigned long long nps =
            counted * MS_PER_SECOND / static_cast<unsigned long long>(r.time_ms > 0 ? r.time_ms : 1);
        char score[32];
        format_score(r, score, sizeof score);
        const std::lock_guard<std::mutex> whole(line_mutex);
        std::fprintf(protocol_out, "info depth %d score %s time %d nodes %llu nps %llu hashfull %d pv", r.depth, score,
                     r.time_ms, counted, nps, hashfull_since_sample());
        for (int i = 0; i < r.pv_length; ++i) std::fprintf(protocol_out, " %s", uci_move_text(r.pv[i]));
        end_line();
    }
    bool poll() override {
        const uint64_t searched = count_nodes();
        if (node_limit_ != 0 && searched >= node_limit_) return true;
        return input_ends_search();
    }

private:
    // The nodes searched so far, in 64 bits.
    uint64_t count_nodes() {
        const auto now = static_cast<uint32_t>(nodes);
        searched_ += now - seen_;
        seen_ = now;
        return searched_;
    }

    uint64_t node_limit_;
    uint64_t searched_ = 0;
    uint32_t seen_ = 0;
};

class classic_uci_searcher : public uci_searcher {
public:
    // The line's first two moves, searched within the limits of the plan.
    answer search(const go_search& go, int spent_ms) override {
        const search_limits limits = classic_search_limits(go.plan, spent_ms);
        apply_classic_limits(limits);
        classic_uci_lines lines(limits.nodes);
        search_output = &lines;
        root_only = go.search_moves.moves;
        root_only_count = go.search_moves.count;
        sample_hash_for_hashfull();
        think_by_search();
        search_output = nullptr;
        root_only_count = 0;
        soft_stop_ms = 0;
        return {pv[0][0], pv_length[0] > 1 ? pv[0][1] : NULL_MOVE};
    }

    // The plan's depth and budgets from the search's elapsed time now.
    void start_timing(const go_search& timed) override {
        const int now = elapsed_ms();
        depth_limit = timed.plan.depth;
        move_time_ms = now + timed.plan.hard_ms;
        soft_stop_ms = timed.plan.soft_ms > 0 ? now + timed.plan.soft_ms : 0;
    }

    // Its table is the fixed search's own, over the same memory already.
    void attach_table() override {}

    // Its tables reset.
    void clear() override { reset_tables(); }

    // It gives one line, at full strength, on one thread.
    void tell_what_it_ignores(int multipv, bool weakened, int threads) const override {
        if (multipv > 1) send_info_string("MultiPV works with Search full only: Search classic gives one line");
        if (threads > 1) send_info_string("Threads works with Search full only: Search classic searches on one thread");
        if (weakened)
            send_info_string("Skill Level and UCI_LimitStrength work with Search full only: Search classic plays at full strength");
    }
};

}  // namespace

// Made at first use.
uci_searcher& classic_searcher() {
    static classic_uci_searcher searcher;
    return searcher;
}

}  // namespace uci_mode
