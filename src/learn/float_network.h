// The network as the trainer holds it: the same layers as play/network.h in 32-bit reals, one flat
// vector of parameters (feature weights by input, feature biases, output weights, output bias) so that
// gradients and optimiser moments are vectors of the same layout. The output is in units of
// the logistic: the win expectation is 1 / (1 + e^-output), a score in centipawns output * scale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "learn/packed_position.h"
#include "play/network.h"

namespace learn {

constexpr size_t FEATURE_WEIGHTS_AT = 0;
constexpr size_t FEATURE_BIAS_AT = FEATURE_WEIGHTS_AT + static_cast<size_t>(play::NETWORK_INPUTS) * play::HIDDEN;
constexpr size_t OUTPUT_WEIGHTS_AT = FEATURE_BIAS_AT + play::HIDDEN;
constexpr size_t OUTPUT_BIAS_AT = OUTPUT_WEIGHTS_AT + play::OUTPUT_INPUTS;
constexpr size_t PARAMETER_COUNT = OUTPUT_BIAS_AT + 1;

// The reals the integer network can hold: its first layer within the accumulator's limit for
// MAX_GAME_PIECES pieces, its output weights within MAX_OUTPUT_WEIGHT.
constexpr float FEATURE_LIMIT =
    static_cast<float>(INT16_MAX) / ((play::MAX_GAME_PIECES + 1) * play::ACTIVATION_SCALE) * 0.99f;
constexpr float OUTPUT_WEIGHT_LIMIT = static_cast<float>(play::MAX_OUTPUT_WEIGHT - 1) / play::OUTPUT_WEIGHT_SCALE;

using parameter_vector = std::vector<float>;

// A new network from `seed`: small random first-layer weights, output weights scaled to the layer.
parameter_vector initial_parameters(uint64_t seed);

// Keeps every parameter within what the integer network can hold.
void clamp_parameters(parameter_vector& p);

// What one position gives: its output, and with a gradient vector the output's derivative times
// `output_gradient` added into it.
struct position_pass {
    int own[PACKED_PIECES];
    int other[PACKED_PIECES];
    int own_count;
    int other_count;
    alignas(64) float own_sum[play::HIDDEN];
    alignas(64) float other_sum[play::HIDDEN];
};

// The output of position `p` (side to move's view); `pass` keeps what the backward step needs.
float forward(const parameter_vector& params, const packed_position& p, position_pass& pass);
// Adds d(output)/d(parameter) * output_gradient into `gradient` for the position of the last forward.
void backward(const parameter_vector& params, const position_pass& pass, float output_gradient, float* gradient);

// The integer network of these parameters with `output_scale` centipawns a unit; returns nullptr, or
// what does not fit (a value out of 16 bits, or a limit of play::network_range_fault).
const char* quantize(const parameter_vector& params, int output_scale, play::network_weights& out);

}  // namespace learn
