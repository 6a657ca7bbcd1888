// Probe and store of the playing search's table, and its replacement rule.
#include "play/table.h"

#include <algorithm>
#include <cstring>

namespace play {

namespace {

constexpr int AGE_SHIFT = 2;
constexpr int AGE_CYCLE = 64;  // six bits of age
// An entry one search older counts as this many plies shallower when a slot is chosen.
constexpr int AGE_WEIGHT = 8;
// A new result for the same position replaces the old one unless it is this much shallower.
constexpr int SAME_POSITION_DEPTH_MARGIN = 3;
constexpr int HASHFULL_SAMPLE_CLUSTERS = 1000 / CLUSTER_ENTRIES;
constexpr int PER_MILLE = 1000;

}  // namespace

// Takes the memory as clusters.
void transposition_table::attach(void* memory, size_t bytes) {
    clusters_ = static_cast<table_cluster*>(memory);
    cluster_count_ = memory != nullptr ? bytes / sizeof(table_cluster) : 0;
    if (cluster_count_ == 0) clusters_ = nullptr;
    age_ = 0;
}

// Zeroes the memory.
void transposition_table::clear() {
    if (clusters_ != nullptr) std::memset(static_cast<void*>(clusters_), 0, cluster_count_ * sizeof(table_cluster));
    age_ = 0;
}

// One search later.
void transposition_table::new_search() { age_ = static_cast<uint8_t>((age_ + 1) % AGE_CYCLE); }

// Searches since the entry was written, modulo the age cycle.
int transposition_table::age_distance(const table_entry& e) const {
    return (AGE_CYCLE + age_ - (e.age_bound >> AGE_SHIFT)) % AGE_CYCLE;
}

// The entry of `key` in its cluster, if any.
table_hit transposition_table::probe(uint64_t key, int ply) const {
    table_hit hit{false, NULL_MOVE, SCORE_NONE, SCORE_NONE, 0, bound::none};
    if (clusters_ == nullptr) return hit;
    const uint16_t check = check_of(key);
    const table_cluster& c = clusters_[index_of(key)];
    for (const table_entry& e : c.entries) {
        if (e.key16 != check || e.depth8 == 0) continue;
        hit.found = true;
        hit.best = e.best;
        hit.score = score_from_table(e.score, ply);
        hit.eval = e.eval;
        hit.depth = e.depth();
        hit.kind = e.stored_bound();
        return hit;
    }
    return hit;
}

// The same position's entry when there is one, else the empty or least valuable one: the
// shallowest once age is counted against depth.
void transposition_table::store(uint64_t key, int ply, move best, int score, int eval, int depth, bound kind) {
    if (clusters_ == nullptr) return;
    const uint16_t check = check_of(key);
    table_cluster& c = clusters_[index_of(key)];
    table_entry* target = &c.entries[0];
    int lowest_worth = SCORE_INFINITE;
    for (table_entry& e : c.entries) {
        if (e.depth8 == 0 || e.key16 == check) {
            target = &e;
            break;
        }
        const int worth = e.depth() - AGE_WEIGHT * age_distance(e);
        if (worth < lowest_worth) {
            lowest_worth = worth;
            target = &e;
        }
    }
    const bool same = target->depth8 != 0 && target->key16 == check;
    // Keep the older move when the new result brings none for the same position.
    if (best == NULL_MOVE && same) best = target->best;
    if (same && kind != bound::exact && depth + SAME_POSITION_DEPTH_MARGIN < target->depth() &&
        age_distance(*target) == 0) {
        target->best = best;
        return;
    }
    target->key16 = check;
    target->best = best;
    target->score = static_cast<int16_t>(score_to_table(score, ply));
    target->eval = static_cast<int16_t>(eval);
    target->depth8 = static_cast<uint8_t>(std::clamp(depth, DEPTH_EVALUATION_ONLY, 255 - DEPTH_ENTRY_OFFSET) + DEPTH_ENTRY_OFFSET);
    target->age_bound = static_cast<uint8_t>((age_ << AGE_SHIFT) | static_cast<uint8_t>(kind));
}

// Entries of this search among the first thousand.
int transposition_table::hashfull() const {
    if (clusters_ == nullptr) return 0;
    const uint64_t sample = std::min<uint64_t>(HASHFULL_SAMPLE_CLUSTERS, cluster_count_);
    int written = 0;
    for (uint64_t i = 0; i < sample; ++i)
        for (const table_entry& e : clusters_[i].entries)
            if (e.depth8 != 0 && age_distance(e) == 0) ++written;
    return static_cast<int>(written * PER_MILLE / (sample * CLUSTER_ENTRIES));
}

}  // namespace play
