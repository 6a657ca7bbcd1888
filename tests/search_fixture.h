// What the tests of the playing search share: a small transposition table of their own and a listener
// that hears nothing.
#pragma once

#include <cstdlib>
#include <cstring>

#include "common/search_listener.h"
#include "play/table.h"

constexpr size_t TEST_TABLE_BYTES = 1 << 20;

// A small table in memory of its own, zeroed.
struct small_table {
    void* bytes = std::aligned_alloc(play::CLUSTER_BYTES, TEST_TABLE_BYTES);
    play::transposition_table table;
    small_table() {
        std::memset(bytes, 0, TEST_TABLE_BYTES);
        table.attach(bytes, TEST_TABLE_BYTES);
    }
    small_table(const small_table&) = delete;
    small_table& operator=(const small_table&) = delete;
    ~small_table() { std::free(bytes); }
};

// Hears nothing and never stops.
class silent_listener : public search_listener {
public:
    void iteration(const search_report&) override {}
};
