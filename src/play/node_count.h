// The node count of a playing search and the checks it carries: the node limit at every node, the
// hard time limit and the listener's poll at every NODES_PER_POLL-th.
#pragma once

#include <cstdint>

#include "common/clock.h"
#include "common/search_limits.h"
#include "common/search_listener.h"

namespace play {

constexpr int NODES_PER_POLL = 256;

// Counts a node of a search begun at `start_ms`; sets `stop` when the limits or the listener end it.
inline void count_search_node(uint64_t& nodes, bool& stop, const search_limits& limits, int start_ms,
                              search_listener& listener) {
    ++nodes;
    if (limits.nodes != 0 && nodes >= limits.nodes) stop = true;
    if ((nodes & (NODES_PER_POLL - 1)) != 0 || stop) return;
    if (!limits.until_stopped && limits.hard_ms > 0 && ms_since(start_ms) >= limits.hard_ms) stop = true;
    if (listener.poll()) stop = true;
}

}  // namespace play
