// Large zero-filled blocks of memory for hash tables: mapped on a large-page boundary, resized
// without losing the old block when the new one cannot be had, and touched page by page ahead of
// a search. The transposition table's block is shared: each search lays its own entries over it.
#pragma once

#include <cstddef>

class table_memory {
public:
    // Replaces the block by a fresh zero-filled one of `bytes`; false, the old block kept, when the
    // system has no memory for it.
    bool allocate(size_t bytes);
    // Unmaps the block.
    void release();
    // Brings every page of the block into memory, contents unchanged, so that no search later
    // pays for a first touch.
    void touch() const;
    void* data() const { return data_; }
    size_t bytes() const { return bytes_; }

private:
    void* data_ = nullptr;
    size_t bytes_ = 0;
};

// The transposition table's memory, which the fixed search and the playing search each use with
// entries of their own (never both at once).
extern table_memory transposition_memory;

// The physical memory of the machine in bytes (0 when the system does not say).
size_t physical_memory_bytes();
