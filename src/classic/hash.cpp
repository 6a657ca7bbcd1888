// Storage of the transposition and pawn hash tables, and the transposition table's probe and store.
#include "classic/hash.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rules/position.h"

hash_entry* hashtable = nullptr;
pawn_hash_entry* pawnhashtable = nullptr;
uint32_t hash_mask;
uint32_t pawn_hash_mask;
written_parts hash_written_parts;
written_parts pawn_hash_written_parts;

namespace {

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

// Rewrites one byte in every page of a table with its own value: the write maps the page.
void touch_pages(void* table, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    // One call does it where the kernel knows how; older kernels refuse it and take the loop.
    if (madvise(table, bytes, MADV_POPULATE_WRITE) == 0) return;
#endif
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    volatile char* p = static_cast<volatile char*>(table);
    for (size_t i = 0; i < bytes; i += page) p[i] = p[i];
}

// Unmaps a table made by alloc_table.
void free_table(void* p, size_t bytes) {
    if (p != nullptr) munmap(p, bytes);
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
    hash_written_parts = written_parts{};
    pawn_hash_written_parts = written_parts{};
}

// Zeroes every entry of both tables: the parts something was stored in since, the others are zero.
void clear_hash_tables() {
    std::printf("Resetting hashtables...\n");
    zero_written_parts(hashtable, HASH_TABLE_BYTES, hash_written_parts);
    zero_written_parts(pawnhashtable, PAWN_HASH_TABLE_BYTES, pawn_hash_written_parts);
}

// Maps every page of both tables ahead of the searches.
void touch_hash_tables() {
    touch_pages(hashtable, HASH_TABLE_BYTES);
    touch_pages(pawnhashtable, PAWN_HASH_TABLE_BYTES);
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
    hash_written_parts.mark(index, KELDRA_HASH_BITS);
}
