// The playing search on several threads (Lazy SMP): the main worker and its helpers search the same
// root at once, each on its own copy of the position with its own stack, statistics, accumulators
// and counters, and share only the transposition table, the network's weights and the stop. The
// main worker decides the move, reports (with the helpers' nodes added) and keeps the time; the
// helpers spread over the depths and fill the table for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/search_limits.h"
#include "common/search_listener.h"
#include "play/search.h"
#include "play/table.h"
#include "play/worker.h"

namespace play {

constexpr int MAX_THREADS = 256;

class search_team {
public:
    search_team();
    search_team(const search_team&) = delete;
    search_team& operator=(const search_team&) = delete;
    ~search_team();

    // The threads a search runs on, from 1 to MAX_THREADS; helpers are made or ended to match.
    // Only between searches.
    void set_threads(int threads);
    int threads() const { return static_cast<int>(helpers_.size()) + 1; }

    // Searches `root` with `main` on the calling thread and every helper on its own, within `limits`
    // (a node limit counts the nodes of all); the main worker's search is the result, and the
    // helpers stop when it ends. With one thread it is run_search itself.
    search_result search(worker& main, const position& root, transposition_table& table, const search_limits& limits,
                         search_listener& listener);

    // Forgets what the helpers' statistics learnt (a new game).
    void clear_helpers();

private:
    struct helper;

    std::vector<std::unique_ptr<helper>> helpers_;
    std::vector<worker*> helper_workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    uint64_t generation_ = 0;  // counts the searches handed out; a helper runs each once
    int running_ = 0;          // helpers still searching the current one
    bool ending_ = false;      // the helpers' threads are to end
    std::atomic<bool> stop_{false};
    // The search handed out: valid while running_ > 0.
    const position* root_ = nullptr;
    transposition_table* table_ = nullptr;
    search_limits helper_limits_;
    const evaluator* evaluation_ = nullptr;

    void serve(helper& h, uint64_t served);
    void end_helpers();
};

}  // namespace play
