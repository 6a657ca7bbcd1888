// The network's first layer for one position: one accumulator per view, made from the board or
// from the accumulator before a move and the move's changes.
#pragma once

#include <cstdint>

#include "play/move_changes.h"
#include "play/network.h"
#include "play/network_kernels.h"
#include "rules/position.h"

namespace play {

struct accumulator {
    alignas(NETWORK_ALIGNMENT) int16_t views[2][HIDDEN];  // LIGHT's view, DARK's view
};

// Both views made from the pieces on the board.
void refresh_accumulator(const position& pos, const network_weights& w, const network_kernels& k, accumulator& out);
// Both views of `before` moved on by a move's changes.
void update_accumulator(const network_weights& w, const network_kernels& k, const accumulator& before,
                        const move_changes& changes, accumulator& out);
// The side to move's score in centipawns from its accumulators.
int accumulator_score(const network_weights& w, const network_kernels& k, const accumulator& a, int side_to_move);

}  // namespace play
