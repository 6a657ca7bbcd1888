// Making the table "Hash" asks for.
#include "front/uci_table.h"

#include "common/table_memory.h"
#include "front/uci_output.h"
#include "front/uci_playing_searcher.h"
#include "front/uci_searchers.h"
#include "play/line_moves.h"

namespace uci_mode {

int hash_mib = DEFAULT_HASH_MIB;

namespace {

// A table may take at most half of the machine's physical memory: the rest is the system's and the
// interface's, and a larger table would only push the engine into swap.
constexpr size_t HASH_MEMORY_SHARE_DIVISOR = 2;

// The "Hash" value the table in memory was made for.
int table_made_for_mib = DEFAULT_HASH_MIB;

}  // namespace

// Made anew only when the size asked for changed.
void prepare_table() {
    play::prepare_line(playing_worker());
    if (hash_mib == table_made_for_mib) return;
    const size_t asked = size_t{static_cast<unsigned>(hash_mib)} << MIB_SHIFT;
    int bits = MIN_HASH_BITS;
    while (bits < MAX_HASH_BITS && (sizeof(hash_entry) << (bits + 1)) <= asked) ++bits;
    const size_t limit = physical_memory_bytes() / HASH_MEMORY_SHARE_DIVISOR;
    const int kept = table_made_for_mib;
    if (limit != 0 && asked > limit) {
        send_info_string("Hash %d MiB is more than half of this machine's memory (%zu MiB): the table stays at %d MiB",
                         hash_mib, limit >> MIB_SHIFT, kept);
    } else if (!resize_hash_table(bits)) {
        send_info_string("no memory for a table of %d MiB: the table stays at %d MiB", hash_mib, kept);
    } else {
        touch_hash_tables();
        attach_both_tables();
        table_made_for_mib = hash_mib;
        return;
    }
    hash_mib = kept;
}

}  // namespace uci_mode
