// The limits a network must keep for its integer evaluation to be exact, and its final scaling.
#include "play/network.h"

#include <algorithm>
#include <cstdlib>

#include "play/score.h"

namespace play {

namespace {

constexpr int64_t ACCUMULATOR_LIMIT = INT16_MAX;
constexpr int64_t OUTPUT_SUM_LIMIT = INT32_MAX;

// The largest size an accumulator entry of hidden unit j can reach with MAX_GAME_PIECES inputs on.
int64_t accumulator_bound(const network_weights& w, int j) {
    int64_t largest = 0;
    for (int f = 0; f < NETWORK_INPUTS; ++f) {
        const int64_t v = std::abs(static_cast<int64_t>(feature_row(w, f)[j]));
        if (v > largest) largest = v;
    }
    return std::abs(static_cast<int64_t>(w.feature_bias[j])) + MAX_GAME_PIECES * largest;
}

}  // namespace

// Each limit in turn; the first that fails is named.
const char* network_range_fault(const network_weights& w) {
    int64_t output_sum = 0;
    for (int i = 0; i < OUTPUT_INPUTS; ++i) {
        const int64_t v = std::abs(static_cast<int64_t>(w.output_weights[i]));
        if (v > MAX_OUTPUT_WEIGHT) return "an output weight is out of range";
        output_sum += v * ACTIVATION_SCALE * ACTIVATION_SCALE;
    }
    if (output_sum > OUTPUT_SUM_LIMIT) return "the output weights could overflow their sum";
    for (int j = 0; j < HIDDEN; ++j)
        if (accumulator_bound(w, j) > ACCUMULATOR_LIMIT) return "an accumulator could overflow";
    if (w.output_scale <= 0) return "the output scale is not positive";
    return nullptr;
}

// (sum / A + bias) * scale / (A * B), in 64 bits; both divisions round toward zero.
int network_score(const network_weights& w, int32_t output_sum) {
    const int64_t units = static_cast<int64_t>(output_sum / ACTIVATION_SCALE) + w.output_bias;
    const int64_t score = units * w.output_scale / (ACTIVATION_SCALE * OUTPUT_WEIGHT_SCALE);
    return static_cast<int>(std::clamp<int64_t>(score, -SCORE_EVAL_BOUND, SCORE_EVAL_BOUND));
}

}  // namespace play
