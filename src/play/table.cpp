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

// The 16 bits the key check is mixed with: every bit of the other words.
inline uint16_t fold_of(uint32_t score_half, uint32_t second, uint32_t best) {
    const uint32_t x = score_half ^ second ^ best;
    return static_cast<uint16_t>(x ^ (x >> 16));
}

// The entry a slot holds, its key check unmixed: a torn slot yields a check no key has, but for chance.
table_entry load(const table_slot& slot) {
    const uint32_t w0 = slot.words[0].load(std::memory_order_relaxed);
    const uint32_t w1 = slot.words[1].load(std::memory_order_relaxed);
    const uint32_t w2 = slot.words[2].load(std::memory_order_relaxed);
    table_entry e;
    e.key16 = static_cast<uint16_t>(w0 ^ fold_of(w0 >> 16, w1, w2));
    e.score = static_cast<int16_t>(w0 >> 16);
    e.eval = static_cast<int16_t>(w1);
    e.depth8 = static_cast<uint8_t>(w1 >> 16);
    e.age_bound = static_cast<uint8_t>(w1 >> 24);
    e.best = static_cast<move>(w2);
    return e;
}

// Writes the entry into a slot, its key check mixed with the rest.
void save(table_slot& slot, const table_entry& e) {
    const uint32_t score_half = static_cast<uint16_t>(e.score);
    const uint32_t w1 = static_cast<uint16_t>(e.eval) | (static_cast<uint32_t>(e.depth8) << 16) |
                        (static_cast<uint32_t>(e.age_bound) << 24);
    const uint32_t w2 = static_cast<uint32_t>(e.best);
    const uint32_t w0 = static_cast<uint16_t>(e.key16 ^ fold_of(score_half, w1, w2)) | (score_half << 16);
    slot.words[0].store(w0, std::memory_order_relaxed);
    slot.words[1].store(w1, std::memory_order_relaxed);
    slot.words[2].store(w2, std::memory_order_relaxed);
}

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
    for (const table_slot& slot : c.entries) {
        const table_entry e = load(slot);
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
    table_slot* target = &c.entries[0];
    table_entry old = load(*target);
    int lowest_worth = SCORE_INFINITE;
    for (table_slot& slot : c.entries) {
        const table_entry e = load(slot);
        if (e.depth8 == 0 || e.key16 == check) {
            target = &slot;
            old = e;
            break;
        }
        const int worth = e.depth() - AGE_WEIGHT * age_distance(e);
        if (worth < lowest_worth) {
            lowest_worth = worth;
            target = &slot;
            old = e;
        }
    }
    const bool same = old.depth8 != 0 && old.key16 == check;
    // Keep the older move when the new result brings none for the same position.
    if (best == NULL_MOVE && same) best = old.best;
    if (same && kind != bound::exact && depth + SAME_POSITION_DEPTH_MARGIN < old.depth() && age_distance(old) == 0) {
        old.best = best;
        save(*target, old);
        return;
    }
    table_entry e;
    e.key16 = check;
    e.best = best;
    e.score = static_cast<int16_t>(score_to_table(score, ply));
    e.eval = static_cast<int16_t>(eval);
    e.depth8 =
        static_cast<uint8_t>(std::clamp(depth, DEPTH_EVALUATION_ONLY, 255 - DEPTH_ENTRY_OFFSET) + DEPTH_ENTRY_OFFSET);
    e.age_bound = static_cast<uint8_t>((age_ << AGE_SHIFT) | static_cast<uint8_t>(kind));
    save(*target, e);
}

// Entries of this search among the first thousand.
int transposition_table::hashfull() const {
    if (clusters_ == nullptr) return 0;
    const uint64_t sample = std::min<uint64_t>(HASHFULL_SAMPLE_CLUSTERS, cluster_count_);
    int written = 0;
    for (uint64_t i = 0; i < sample; ++i)
        for (const table_slot& slot : clusters_[i].entries) {
            const table_entry e = load(slot);
            if (e.depth8 != 0 && age_distance(e) == 0) ++written;
        }
    return static_cast<int>(written * PER_MILLE / (sample * CLUSTER_ENTRIES));
}

}  // namespace play
