// The trainer's own integer evaluation of an exported network, from its packed positions: plain sums
// in full width, written apart from the engine's kernels and accumulators, so that a test comparing
// the two catches a fault in either (input numbering, packing, rounding, the file).
#pragma once

#include "learn/packed_position.h"
#include "play/network.h"

namespace learn {

// The side to move's score in centipawns of position `p` by the integer network `w`.
int integer_evaluation(const play::network_weights& w, const packed_position& p);

}  // namespace learn
