// The playing search's transposition table: entries of its own (a 16-bit key check, the move, the
// score with mates counted from the node, the static evaluation, depth, bound and age) in clusters of
// one cache line, laid over memory that the front end lends it (the same memory the fixed search
// uses with its own entries, never both at once). Searches on several threads share it without
// locks: an entry is three words, each read and written whole, and its key check is stored mixed
// with the other words, so that an entry torn by two writes at once fails the check.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "play/score.h"
#include "rules/types.h"

namespace play {

__extension__ typedef unsigned __int128 wide_product;

// One stored position, unpacked.
struct table_entry {
    uint16_t key16;
    int16_t score;
    int16_t eval;
    uint8_t depth8;      // depth + DEPTH_ENTRY_OFFSET; 0 marks an empty entry
    uint8_t age_bound;   // search age in the high six bits, the bound in the low two
    move best;

    int depth() const;
    play::bound stored_bound() const { return static_cast<play::bound>(age_bound & BOUND_MASK); }
    static constexpr uint8_t BOUND_MASK = 3;
};

// One stored position as the table holds it: the entry in three words (key check and score;
// evaluation, depth, age and bound; move), the key check XORed with a fold of the rest.
struct table_slot {
    std::atomic<uint32_t> words[3];
};
static_assert(sizeof(table_slot) == 12, "a table entry is 12 bytes");

constexpr int CLUSTER_ENTRIES = 5;
constexpr size_t CLUSTER_BYTES = 64;

// Entries that share an index: one cache line.
struct alignas(CLUSTER_BYTES) table_cluster {
    table_slot entries[CLUSTER_ENTRIES];
    uint8_t padding[CLUSTER_BYTES - CLUSTER_ENTRIES * sizeof(table_slot)];
};
static_assert(sizeof(table_cluster) == CLUSTER_BYTES, "a cluster is one cache line");

// The depths stored: quiescence results, and below them entries that hold only a static evaluation.
constexpr int DEPTH_QUIESCENCE = 0;
constexpr int DEPTH_EVALUATION_ONLY = -1;
constexpr int DEPTH_ENTRY_OFFSET = 2;

inline int table_entry::depth() const { return static_cast<int>(depth8) - DEPTH_ENTRY_OFFSET; }

// What a probe found.
struct table_hit {
    bool found;
    move best;
    int score;  // from the root's view: mate distances counted from the root
    int eval;
    int depth;
    play::bound kind;
};

class transposition_table {
public:
    // Uses `bytes` of memory at `memory` (aligned to a cache line), which must hold zeros or
    // entries of this table; nullptr detaches it.
    void attach(void* memory, size_t bytes);
    bool attached() const { return clusters_ != nullptr; }
    // Zeroes every entry and restarts the age.
    void clear();
    // Starts a new search: entries of older searches become cheaper to replace.
    void new_search();
    // Starts loading the cluster of `key`.
    void prefetch(uint64_t key) const { __builtin_prefetch(&clusters_[index_of(key)]); }
    // Looks up `key`; scores come back relative to the root from `ply` plies below it.
    table_hit probe(uint64_t key, int ply) const;
    // Stores a position's result (score from the root's view at `ply`).
    void store(uint64_t key, int ply, move best, int score, int eval, int depth, play::bound kind);
    // Per mille of the entries written by the current search, sampled over the first clusters.
    int hashfull() const;

private:
    table_cluster* clusters_ = nullptr;
    uint64_t cluster_count_ = 0;
    uint8_t age_ = 0;

    uint64_t index_of(uint64_t key) const {
        return static_cast<uint64_t>((static_cast<wide_product>(key) * cluster_count_) >> 64);
    }
    static uint16_t check_of(uint64_t key) { return static_cast<uint16_t>(key); }
    int age_distance(const table_entry& e) const;
};

}  // namespace play
