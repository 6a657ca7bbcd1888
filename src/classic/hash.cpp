// Storage of the transposition and pawn hash tables, and the transposition table's probe and store.
#include "classic/hash.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/table_memory.h"
#include "rules/game_position.h"
#include "rules/position.h"

hash_entry* hashtable = nullptr;
pawn_hash_entry* pawnhashtable = nullptr;
int hash_bits = KELDRA_HASH_BITS;
uint32_t hash_mask;
uint32_t pawn_hash_mask;
written_parts hash_written_parts;
written_parts pawn_hash_written_parts;

namespace {

table_memory pawn_memory;

// The first entries of the transposition table as a search found them, for hashfull.
constexpr int HASHFULL_SAMPLE_ENTRIES = 1000;
constexpr int PER_MILLE = 1000;
hash_entry hashfull_sample[HASHFULL_SAMPLE_ENTRIES];

// Whether part i is marked.
inline bool part_marked(const written_parts& parts, int i) {
    return (parts.words[i / PART_WORD_BITS] >> (i % PART_WORD_BITS)) & 1;
}

// Zeroes the parts of a table marked in `parts`, and clears the marks. Each run of neighbouring
// parts is one memset: a large one streams past the caches and is much the faster.
void zero_written_parts(void* table, size_t bytes, written_parts& parts) {
    const size_t part_bytes = bytes / TABLE_PARTS;
    for (int i = 0; i < TABLE_PARTS;) {
        if (parts.words[i / PART_WORD_BITS] == 0) {
            i += PART_WORD_BITS;
            continue;
        }
        if (!part_marked(parts, i)) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < TABLE_PARTS && part_marked(parts, end)) ++end;
        std::memset(static_cast<char*>(table) + i * part_bytes, 0, (end - i) * part_bytes);
        i = end;
    }
    parts = written_parts{};
}

// The table of 1 << bits entries in transposition_memory.
void use_hash_memory(int bits) {
    hashtable = static_cast<hash_entry*>(transposition_memory.data());
    hash_bits = bits;
    hash_mask = static_cast<uint32_t>((uint64_t{1} << bits) - 2);
    hash_written_parts = written_parts{};
}

}  // namespace

// Sets both bucket masks from the entry counts (the lowest bit clear: buckets are pairs).
void set_hash_masks() {
    hash_mask = HASH_ENTRIES - 2;
    pawn_hash_mask = PAWN_HASH_ENTRIES - 2;
}

// Allocates both tables once at start-up, zero-filled; failure ends the process.
void alloc_hash_tables() {
    std::printf("Creating hashtable...\n");
    if (!transposition_memory.allocate(HASH_TABLE_BYTES)) {
        std::printf("Error: not enough memory for hashtable\n");
        std::exit(1);
    }
    use_hash_memory(KELDRA_HASH_BITS);
    std::printf("Creating pawnhashtable...\n");
    if (!pawn_memory.allocate(PAWN_HASH_TABLE_BYTES)) {
        std::printf("Error: not enough memory for pawn hashtable\n");
        std::exit(1);
    }
    pawnhashtable = static_cast<pawn_hash_entry*>(pawn_memory.data());
    pawn_hash_written_parts = written_parts{};
}

// Zeroes every entry of both tables: the parts something was stored in since, the others are zero.
void clear_hash_tables() {
    std::printf("Resetting hashtables...\n");
    zero_written_parts(hashtable, hash_table_bytes(), hash_written_parts);
    zero_written_parts(pawnhashtable, PAWN_HASH_TABLE_BYTES, pawn_hash_written_parts);
}

// Maps every page of both tables ahead of the searches.
void touch_hash_tables() {
    transposition_memory.touch();
    pawn_memory.touch();
}

// Releases both tables at shut-down.
void free_hash_tables() {
    transposition_memory.release();
    pawn_memory.release();
    hashtable = nullptr;
    pawnhashtable = nullptr;
}

// A fresh block of the new size; the old one stays when there is none.
bool resize_hash_table(int bits) {
    if (!transposition_memory.allocate(sizeof(hash_entry) << bits)) return false;
    use_hash_memory(bits);
    return true;
}

size_t hash_table_bytes() { return sizeof(hash_entry) << hash_bits; }

// A copy of the first entries.
void sample_hash_for_hashfull() {
    std::memcpy(static_cast<void*>(hashfull_sample), hashtable, sizeof hashfull_sample);
}

// The sampled entries that differ from their copy.
int hashfull_since_sample() {
    int written = 0;
    for (int i = 0; i < HASHFULL_SAMPLE_ENTRIES; ++i)
        if (std::memcmp(&hashfull_sample[i], &hashtable[i], sizeof(hash_entry)) != 0) ++written;
    return written * PER_MILLE / HASHFULL_SAMPLE_ENTRIES;
}

// Looks up the current position; yields the stored move whenever the key matches.
int probe_hash(int depth, int& score, move& best) {
    const hash_entry* e = &hashtable[static_cast<uint32_t>(dynhash) & hash_mask];
    if (e->key != dynhash) {
        ++e;
        if (e->key != dynhash) {
            best = NULL_MOVE;
            return 0;
        }
    }
    best = e->best;
    if (e->depth < depth) return 0;
    score = e->score;
    return e->flag;
}

// Stores the current position: the depth-preferred slot keeps the deepest recent entry.
void store_hash(int depth, int score, move best, int flag) {
    const uint32_t index = static_cast<uint32_t>(dynhash) & hash_mask;
    hash_entry* slot0 = &hashtable[index];
    hash_entry* target = slot0 + 1;
    if (depth >= slot0->depth) {
        if (slot0->best != NULL_MOVE) slot0[1] = *slot0;
        target = slot0;
    }
    target->key = dynhash;
    target->best = best;
    target->score = static_cast<int16_t>(score);
    target->depth = static_cast<int8_t>(depth);
    target->flag = static_cast<int8_t>(flag);
    hash_written_parts.mark(index, hash_bits);
}
