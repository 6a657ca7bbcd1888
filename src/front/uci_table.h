// The table memory of the UCI mode: the size "Hash" asks for, made before any clock runs.
#pragma once

#include "classic/hash.h"

namespace uci_mode {

constexpr int MIB_SHIFT = 20;
// The table's size as the process starts (128 MiB; the fuzzing build's smaller tables make less).
constexpr int DEFAULT_HASH_MIB = static_cast<int>(HASH_TABLE_BYTES >> MIB_SHIFT);
constexpr int MIN_HASH_MIB = 1;
// The largest table a 32-bit index reaches (the fuzzing build keeps its tables small).
#ifndef KELDRA_MAX_HASH_MIB
#define KELDRA_MAX_HASH_MIB 65536
#endif
constexpr int MAX_HASH_MIB = KELDRA_MAX_HASH_MIB;
static_assert((size_t{MIN_HASH_MIB} << MIB_SHIFT) >= (sizeof(hash_entry) << MIN_HASH_BITS) &&
                  (size_t{MAX_HASH_MIB} << MIB_SHIFT) <= (sizeof(hash_entry) << MAX_HASH_BITS),
              "every Hash size is a table the fixed search can index");

// The "Hash" option's value in MiB.
extern int hash_mib;

// The table "Hash" asks for, made and its pages touched (at "isready" and "go", before any clock
// runs, with the network and its accumulators): the largest power of two of entries that fits. A size
// beyond the machine's share, or memory the system refuses, keeps the table there is, which "Hash"
// then says again.
void prepare_table();

}  // namespace uci_mode
