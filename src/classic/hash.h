// The two large hash tables: the transposition table and the pawn-structure cache.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/types.h"

// ---------------------------------------------------------------- transposition table

constexpr int HASH_LOWER = 1;
constexpr int HASH_UPPER = 2;
constexpr int HASH_EXACT = 4;

struct hash_entry {
    uint64_t key;
    move best;
    int16_t score;
    int8_t depth;
    int8_t flag;
};
static_assert(sizeof(hash_entry) == 16, "a hash entry is 16 bytes");

struct pawn_hash_entry {
    uint64_t key;
    int16_t light_score;
    int16_t dark_score;
};
static_assert(sizeof(pawn_hash_entry) == 16, "a pawn hash entry is 16 bytes");

// Table sizes as powers of two. The fuzzing build sets smaller ones, so that each of its many short
// sessions can start with fresh tables cheaply; every other build uses these defaults.
#ifndef KELDRA_HASH_BITS
#define KELDRA_HASH_BITS 23
#endif
#ifndef KELDRA_PAWN_HASH_BITS
#define KELDRA_PAWN_HASH_BITS 20
#endif
constexpr uint32_t HASH_ENTRIES = 1u << KELDRA_HASH_BITS;
constexpr uint32_t PAWN_HASH_ENTRIES = 1u << KELDRA_PAWN_HASH_BITS;
constexpr size_t HASH_TABLE_BYTES = sizeof(hash_entry) * HASH_ENTRIES;
constexpr size_t PAWN_HASH_TABLE_BYTES = sizeof(pawn_hash_entry) * PAWN_HASH_ENTRIES;
// The transposition table may be resized (the UCI mode's "Hash") between these powers of two of
// entries: a 32-bit index reaches every entry of the largest.
constexpr int MIN_HASH_BITS = 16;
constexpr int MAX_HASH_BITS = 32;

// The transposition table lies in transposition_memory; it holds 1 << hash_bits entries, at start-up
// HASH_ENTRIES.
extern hash_entry* hashtable;
extern pawn_hash_entry* pawnhashtable;
extern int hash_bits;
extern uint32_t hash_mask;
extern uint32_t pawn_hash_mask;
// Which of the 4096 equal parts of each table may hold an entry written since the table was mapped
// or last zeroed: zeroing covers only those, so a short search leaves little to zero and the pages
// a search never reached stay untouched; a table nothing was stored in needs no zeroing at all.
constexpr int TABLE_PART_SHIFT = 12;  // log2 of the number of parts
constexpr int TABLE_PARTS = 1 << TABLE_PART_SHIFT;
constexpr int PART_WORD_BITS = 64;
constexpr int TABLE_PART_WORDS = TABLE_PARTS / PART_WORD_BITS;
static_assert(MIN_HASH_BITS >= TABLE_PART_SHIFT && KELDRA_HASH_BITS >= MIN_HASH_BITS &&
                  KELDRA_PAWN_HASH_BITS >= TABLE_PART_SHIFT,
              "every part of a table holds at least one entry");

// One bit per part of a table.
struct written_parts {
    uint64_t words[TABLE_PART_WORDS];
    // Marks the part of entry `index` of a table of 1 << table_bits entries.
    void mark(uint32_t index, int table_bits) {
        const uint32_t part = index >> (table_bits - TABLE_PART_SHIFT);
        words[part / PART_WORD_BITS] |= uint64_t{1} << (part % PART_WORD_BITS);
    }
};
extern written_parts hash_written_parts;
extern written_parts pawn_hash_written_parts;

// Starts loading the bucket of `key`, so that the probe that follows soon finds it in cache.
inline void prefetch_hash(uint64_t key) { __builtin_prefetch(&hashtable[static_cast<uint32_t>(key) & hash_mask]); }

void set_hash_masks();
void alloc_hash_tables();
void clear_hash_tables();
// Brings every page of both tables into memory, contents unchanged, so that no search later pays
// for a first touch (the UCI mode does this before any clock runs; the console leaves them untouched).
void touch_hash_tables();
void free_hash_tables();
// Replaces the transposition table by an empty one of 1 << bits entries (MIN_HASH_BITS to
// MAX_HASH_BITS); false, the old table kept with its entries, when the memory cannot be had.
bool resize_hash_table(int bits);
// The bytes of the transposition table as it is now.
size_t hash_table_bytes();
// Takes a sample of the transposition table, against which hashfull later counts what changed.
void sample_hash_for_hashfull();
// Per mille of the sampled entries written since the sample was taken.
int hashfull_since_sample();
int probe_hash(int depth, int& score, move& best);
void store_hash(int depth, int score, move best, int flag);
