// The playing search's benchmark: a fixed suite of positions searched to a fixed depth, each from
// fresh tables, so that the node count is the search's signature.
#pragma once

#include <cstddef>
#include <cstdint>

#include "play/worker.h"

namespace play {

constexpr int BENCH_DEPTH = 13;
// The bench's own table, whatever the table size the engine is set to: the node count depends on it.
constexpr size_t BENCH_TABLE_BYTES = size_t{16} << 20;

struct bench_result {
    uint64_t nodes;
    int ms;
    int positions;
};

// Searches every suite position to `depth` with a table of BENCH_TABLE_BYTES; the game position is
// not touched.
bench_result run_bench(worker& w, int depth);

}  // namespace play
