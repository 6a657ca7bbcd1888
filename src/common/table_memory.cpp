// Mapping, touching and unmapping the blocks of the hash tables.
#include "common/table_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

table_memory transposition_memory;

namespace {

// The blocks are aligned to and advised for large pages: a probe is then one memory access
// without an address-translation miss, which matters for tables this size.
constexpr size_t LARGE_PAGE_BYTES = 2 * 1024 * 1024;

// Maps `bytes` (whole pages) of zero-filled memory on a large-page boundary; nullptr on failure.
// Anonymous mappings start zeroed, so a fresh table holds no stale entries.
void* map_block(size_t bytes) {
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

}  // namespace

// The new block first, so that a failure leaves the old one in use.
bool table_memory::allocate(size_t bytes) {
    void* fresh = map_block(bytes);
    if (fresh == nullptr) return false;
    release();
    data_ = fresh;
    bytes_ = bytes;
    return true;
}

void table_memory::release() {
    if (data_ != nullptr) munmap(data_, bytes_);
    data_ = nullptr;
    bytes_ = 0;
}

// Rewrites one byte in every page with its own value: the write maps the page.
void table_memory::touch() const {
    if (data_ == nullptr) return;
#ifdef MADV_POPULATE_WRITE
    // One call does it where the kernel knows how; older kernels refuse it and take the loop.
    if (madvise(data_, bytes_, MADV_POPULATE_WRITE) == 0) return;
#endif
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    volatile char* p = static_cast<volatile char*>(data_);
    for (size_t i = 0; i < bytes_; i += page) p[i] = p[i];
}

size_t physical_memory_bytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(page) : 0;
}
