// A network of random weights within the limits a network file must keep, for the tests of the
// network's kernels, accumulators, file and trainer.
#pragma once

#include <memory>
#include <random>

#include "play/network.h"

// Feature weights in [-RANDOM_FEATURE_WEIGHT, RANDOM_FEATURE_WEIGHT] and biases around the middle of
// the activation, so that some entries clip at either end and most do not; output weights small
// enough for the output sum's limit.
constexpr int RANDOM_FEATURE_WEIGHT = 60;
constexpr int RANDOM_BIAS_LOW = -100;
constexpr int RANDOM_BIAS_HIGH = 300;
constexpr int RANDOM_OUTPUT_WEIGHT = 50;
constexpr int RANDOM_OUTPUT_SCALE = 220;

// A new network drawn from `seed`.
inline std::unique_ptr<play::network_weights> random_network(unsigned seed) {
    std::mt19937 random(seed);
    auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto w = std::make_unique<play::network_weights>();
    for (int16_t& v : w->feature_weights)
        v = static_cast<int16_t>(uniform(-RANDOM_FEATURE_WEIGHT, RANDOM_FEATURE_WEIGHT));
    for (int16_t& v : w->feature_bias) v = static_cast<int16_t>(uniform(RANDOM_BIAS_LOW, RANDOM_BIAS_HIGH));
    for (int16_t& v : w->output_weights) v = static_cast<int16_t>(uniform(-RANDOM_OUTPUT_WEIGHT, RANDOM_OUTPUT_WEIGHT));
    w->output_bias = uniform(-100000, 100000);
    w->output_scale = RANDOM_OUTPUT_SCALE;
    return w;
}
