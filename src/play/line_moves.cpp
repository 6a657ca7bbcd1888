// The start of the search's line.
#include "play/line_moves.h"

#include "play/network_kernels.h"
#include "play/network_store.h"

namespace play {

// The network in use when the worker asks for it; the root's accumulators from the board.
void start_line(worker& w) {
    w.network = w.evaluation == &NETWORK_EVALUATION ? network_in_use() : nullptr;
    if (w.network != nullptr) w.accumulators.reset(w.pos, *w.network, chosen_kernels());
}

// The network read now rather than at the first search; the stack's pages written once.
void prepare_line(worker& w) {
    if (w.evaluation != &NETWORK_EVALUATION) return;
    const network_weights* network = network_in_use();
    if (network != nullptr) w.accumulators.touch(w.pos, *network, chosen_kernels());
}

}  // namespace play
