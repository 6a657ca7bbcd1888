// The helpers' threads: each waits for a search, runs it on its own worker until the main worker's
// search ends, and waits again.
#include "play/search_team.h"

#include <algorithm>

#include "play/network_store.h"

namespace play {

// A helper: its worker and thread, and the listener through which it hears the team's stop.
struct search_team::helper : public search_listener {
    // Not zeroed whole: a search sets what it reads, and the statistics are cleared once made.
    std::unique_ptr<worker> w{new worker};
    const std::atomic<bool>* stop = nullptr;
    std::thread thread;

    // Helpers report nothing.
    void iteration(const search_report&) override {}
    // Publishes the node count for the main worker's reports and asks whether the team stopped.
    bool poll() override {
        w->published_nodes.store(w->nodes, std::memory_order_relaxed);
        return stop->load(std::memory_order_relaxed);
    }
};

search_team::search_team() = default;

search_team::~search_team() { end_helpers(); }

// Every helper's thread ended and joined.
void search_team::end_helpers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    for (auto& h : helpers_) h->thread.join();
    helpers_.clear();
    helper_workers_.clear();
    ending_ = false;
}

// Helpers made anew when their number changes.
void search_team::set_threads(int threads) {
    const int wanted = std::clamp(threads, 1, MAX_THREADS) - 1;
    if (wanted == static_cast<int>(helpers_.size())) return;
    end_helpers();
    for (int i = 0; i < wanted; ++i) {
        auto h = std::make_unique<helper>();
        h->stop = &stop_;
        clear_worker(*h->w);
        h->w->helper_index = i + 1;
        h->w->team_member = true;
        helper_workers_.push_back(h->w.get());
        helpers_.push_back(std::move(h));
    }
    // A helper made now has served every search handed out before it, or it would run the last one
    // again on a root that may be gone and count itself finished twice.
    const uint64_t served = generation_;
    for (auto& h : helpers_) h->thread = std::thread([this, raw = h.get(), served] { serve(*raw, served); });
}

// Waits for each search handed out after the `served`-th and runs it, until the team ends.
void search_team::serve(helper& h, uint64_t served) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return ending_ || generation_ != served; });
            if (ending_) return;
            served = generation_;
        }
        h.w->evaluation = evaluation_;
        h.w->published_nodes.store(0, std::memory_order_relaxed);
        run_search(*h.w, *root_, *table_, helper_limits_, h);
        h.w->published_nodes.store(h.w->nodes, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --running_;
        }
        finished_.notify_all();
    }
}

// The helpers search without a clock or lines to show, until the team stops or their share of a
// node limit is spent; the main worker searches the rest of the limit.
search_result search_team::search(worker& main, const position& root, transposition_table& table,
                                  const search_limits& limits, search_listener& listener) {
    if (helpers_.empty()) return run_search(main, root, table, limits, listener);
    const uint64_t count = helpers_.size() + 1;
    helper_limits_ = limits;
    helper_limits_.soft_ms = helper_limits_.hard_ms = 0;
    helper_limits_.until_stopped = true;
    helper_limits_.multipv = 1;
    helper_limits_.soft_nodes = 0;
    helper_limits_.nodes = limits.nodes != 0 ? std::max<uint64_t>(1, limits.nodes / count) : 0;
    search_limits main_limits = limits;
    if (limits.nodes != 0) main_limits.nodes = std::max<uint64_t>(1, limits.nodes - helper_limits_.nodes * (count - 1));
    table.new_search();
    // The built-in network is read at the first ask: asked here, before any helper asks too.
    network_in_use();
    main.team_member = true;
    main.helpers = helper_workers_.data();
    main.helper_count = static_cast<int>(helper_workers_.size());
    stop_.store(false, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        root_ = &root;
        table_ = &table;
        evaluation_ = main.evaluation;
        running_ = static_cast<int>(helpers_.size());
        ++generation_;
    }
    wake_.notify_all();
    const search_result result = run_search(main, root, table, main_limits, listener);
    stop_.store(true, std::memory_order_relaxed);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] { return running_ == 0; });
    }
    main.team_member = false;
    main.helpers = nullptr;
    main.helper_count = 0;
    return result;
}

// Each helper's statistics zeroed.
void search_team::clear_helpers() {
    for (auto& h : helpers_) clear_worker(*h->w);
}

}  // namespace play
