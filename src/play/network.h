// The network evaluation's weights and sizes: the inputs of each view (play/network_features.h) feed
// one hidden layer of HIDDEN per view; the side to move's half and the other's, each through the
// squared clipped activation, feed one output. Everything is integer, so every processor and every
// kernel gives the same score:
//     accumulator = feature bias + the rows of the view's inputs      (scale ACTIVATION_SCALE)
//     a           = min(max(accumulator, 0), ACTIVATION_SCALE)
//     sum         = sum over both halves of a * (a * output weight)    (scale A^2 * OUTPUT_WEIGHT_SCALE)
//     score       = (sum / A + output bias) * OUTPUT_SCALE / (A * OUTPUT_WEIGHT_SCALE)  centipawns
// The products a * output weight fit 16 bits and the sum 32 bits: a file is refused otherwise.
#pragma once

#include <cstdint>

#include "play/network_features.h"

namespace play {

constexpr int HIDDEN = 256;
constexpr int NETWORK_INPUTS = FEATURES_PER_VIEW;
constexpr int OUTPUT_INPUTS = 2 * HIDDEN;
constexpr int ACTIVATION_SCALE = 255;
constexpr int OUTPUT_WEIGHT_SCALE = 64;
// |a * output weight| fits 16 bits for every a of 0..ACTIVATION_SCALE.
constexpr int MAX_OUTPUT_WEIGHT = 128;
// A game never has more pieces than at its start: no accumulator of a game can leave 16 bits.
constexpr int MAX_GAME_PIECES = 40;
constexpr int NETWORK_ALIGNMENT = 64;

struct network_weights {
    alignas(NETWORK_ALIGNMENT) int16_t feature_weights[NETWORK_INPUTS * HIDDEN];  // row by input
    alignas(NETWORK_ALIGNMENT) int16_t feature_bias[HIDDEN];
    alignas(NETWORK_ALIGNMENT) int16_t output_weights[OUTPUT_INPUTS];  // the side to move's half first
    int32_t output_bias;
    int32_t output_scale;  // centipawns of one unit of the output
};

// The row of one input.
inline const int16_t* feature_row(const network_weights& w, int feature) {
    return w.feature_weights + static_cast<long>(feature) * HIDDEN;
}

// What a well-formed network satisfies beyond its sizes: output weights within MAX_OUTPUT_WEIGHT,
// every accumulator of up to MAX_GAME_PIECES pieces within 16 bits, the output sum within 32 bits.
// Returns nullptr when it holds, else what fails.
const char* network_range_fault(const network_weights& w);

// The score, in centipawns clamped below the mate scores, from the output sum of the kernels.
int network_score(const network_weights& w, int32_t output_sum);

}  // namespace play
