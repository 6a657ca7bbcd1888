// Position keys and the transposition / pawn hash table storage.
#include "hash.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board.h"

uint64_t hashpieces[HASHPIECES_SIZE];
uint64_t hash_side_key;
uint64_t hash_ep_keys[SQUARES];

hash_entry* hashtable = nullptr;
pawn_hash_entry* pawnhashtable = nullptr;
uint32_t hash_mask;
uint32_t pawn_hash_mask;

namespace {

constexpr uint32_t RANDOM_SEED = 30903;

// The tables are aligned to and advised for large pages: a probe is then one memory access
// without an address-translation miss, which matters for tables this size.
constexpr size_t LARGE_PAGE_BYTES = 2 * 1024 * 1024;

// Maps `bytes` (whole pages) of zero-filled memory on a large-page boundary;
// nullptr on failure. Anonymous mappings start zeroed, so a fresh table holds no stale entries.
void* alloc_table(size_t bytes) {
    const size_t padded = bytes + LARGE_PAGE_BYTES;
    void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    // Trim the unaligned head and the unused tail of the padded mapping.
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + LARGE_PAGE_BYTES - 1) & ~(uintptr_t{LARGE_PAGE_BYTES} - 1);
    const size_t head = aligned - start;
    if (head != 0) munmap(raw, head);
    const size_t tail = padded - head - bytes;
    if (tail != 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    void* p = reinterpret_cast<void*>(aligned);
    madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

// Unmaps a table made by alloc_table.
void free_table(void* p, size_t bytes) {
    if (p != nullptr) munmap(p, bytes);
}

// State of the key generator: a multiply-with-carry part, a xorshift part and a congruential part.
struct random_state {
    uint32_t x, y, z, w, carry;
};
random_state rng = {RANDOM_SEED, RANDOM_SEED, RANDOM_SEED, RANDOM_SEED, 0};

}  // namespace

// Next 32-bit value of the key generator.
uint32_t random32() {
    rng.w = 69069u * rng.w + 1u;
    rng.z ^= rng.z << 13;
    rng.z ^= rng.z >> 17;
    rng.z ^= rng.z << 5;
    const uint32_t new_y = 2u * rng.y + rng.x + rng.carry;
    const uint32_t new_carry = ((rng.x >> 2) + (rng.y >> 3) + (rng.carry >> 2)) >> 30;
    rng.x = rng.y;
    rng.y = new_y;
    rng.carry = new_carry;
    return rng.z + rng.w + rng.y;
}

// Two generator values joined, the first as the high half.
uint64_t random64() {
    const uint64_t high = random32();
    const uint64_t low = random32();
    return (high << 32) | low;
}

// Puts the generator back to its starting state (tests refill the tables from scratch).
void reset_random32() { rng = {RANDOM_SEED, RANDOM_SEED, RANDOM_SEED, RANDOM_SEED, 0}; }

// Fills the piece, side and en passant key tables in their fixed order.
void init_hashpieces() {
    std::printf("Initialize hashpieces...\n");
    std::memset(hashpieces, 0, sizeof hashpieces);
    std::memset(hash_ep_keys, 0, sizeof hash_ep_keys);
    for (int c = LIGHT; c <= DARK; ++c)
        for (int p = 0; p < PIECE_KINDS; ++p)
            for (int s = 0; s < SQUARES; ++s) hashpieces[s * 16 + p * 2 + c] = random64();
    hash_side_key = random64();
    for (int s = 0; s < SQUARES; ++s) hash_ep_keys[s] = random64();
}

// Recomputes both position keys from the board.
void compute_hash() {
    dynhash = 0;
    pawn_dynhash = 0;
    for (int s = 0; s < SQUARES; ++s) {
        if (color[s] == EMPTY) continue;
        const uint64_t k = piece_key(s, piece[s], color[s]);
        dynhash ^= k;
        if (piece[s] == PAWN) pawn_dynhash ^= k;
    }
    if (side == DARK) dynhash ^= hash_side_key;
    if (ep_square != NO_SQUARE) dynhash ^= hash_ep_keys[ep_square];
}

// Sets both bucket masks from the entry counts (the lowest bit clear: buckets are pairs).
void set_hash_masks() {
    hash_mask = HASH_ENTRIES - 2;
    pawn_hash_mask = PAWN_HASH_ENTRIES - 2;
}

// Allocates both tables once at start-up; failure ends the process.
void alloc_hash_tables() {
    std::printf("Creating hashtable...\n");
    hashtable = static_cast<hash_entry*>(alloc_table(HASH_TABLE_BYTES));
    if (hashtable == nullptr) {
        std::printf("Error: not enough memory for hashtable\n");
        std::exit(1);
    }
    std::printf("Creating pawnhashtable...\n");
    pawnhashtable = static_cast<pawn_hash_entry*>(alloc_table(PAWN_HASH_TABLE_BYTES));
    if (pawnhashtable == nullptr) {
        std::printf("Error: not enough memory for pawn hashtable\n");
        std::exit(1);
    }
}

// Zeroes every entry of both tables.
void clear_hash_tables() {
    std::printf("Resetting hashtables...\n");
    std::memset(static_cast<void*>(hashtable), 0, HASH_TABLE_BYTES);
    std::memset(static_cast<void*>(pawnhashtable), 0, PAWN_HASH_TABLE_BYTES);
}

// Releases both tables at shut-down.
void free_hash_tables() {
    free_table(hashtable, HASH_TABLE_BYTES);
    free_table(pawnhashtable, PAWN_HASH_TABLE_BYTES);
    hashtable = nullptr;
    pawnhashtable = nullptr;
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
    hash_entry* slot0 = &hashtable[static_cast<uint32_t>(dynhash) & hash_mask];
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
}
