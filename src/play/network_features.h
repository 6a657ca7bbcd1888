// The network's inputs: one per (square, piece kind, colour) from each side's view. The engine's
// accumulators and the trainer both take their input numbers from here, so they cannot disagree.
#pragma once

#include "rules/types.h"

namespace play {

// Piece kinds times the two colours, relative to the view: the viewer's own pieces first.
constexpr int NETWORK_PIECE_CODES = 2 * PIECE_KINDS;
constexpr int FEATURES_PER_VIEW = SQUARES * NETWORK_PIECE_CODES;

// The square as side `view` sees it: Black's view mirrors the ranks (never the files, since the
// arrangements are not left-right symmetric).
constexpr int view_square(int view, int square) {
    return view == LIGHT ? square : (RANKS - 1 - square / FILES) * FILES + square % FILES;
}

// The input of a piece of `kind` and `colour` on `square` in side `view`'s half of the inputs.
constexpr int feature_index(int view, int square, int colour, int kind) {
    const int relative_colour = colour == view ? 0 : 1;
    return (relative_colour * PIECE_KINDS + kind) * SQUARES + view_square(view, square);
}

}  // namespace play
