// The trainer's forward and backward pass, its starting values, and the export to integers.
#include "learn/float_network.h"

#include <algorithm>
#include <cmath>

#include "learn/random.h"

namespace learn {

namespace {

using play::HIDDEN;

// Starting first-layer weights are uniform in +-this over the square root of the pieces on.
constexpr float INITIAL_FEATURE_SPREAD = 1.0f;
constexpr float INITIAL_OUTPUT_SPREAD = 0.5f;
constexpr double RANDOM_UNIT = 1.0 / 9007199254740992.0;  // 2^-53

// The hot loops compiled twice, for Haswell and for any processor, the one to run chosen at load
// time; not under ThreadSanitizer, whose instrumented choosers would run before it is set up.
#if defined(__SANITIZE_THREAD__)
#define KELDRA_HASWELL_CLONES
#else
#define KELDRA_HASWELL_CLONES [[gnu::target_clones("arch=haswell", "default")]]
#endif

// A real uniform in [-spread, spread).
float uniform(random_source& random, float spread) {
    return static_cast<float>((static_cast<double>(random.next() >> 11) * RANDOM_UNIT * 2 - 1) * spread);
}

// Clamps the range [from, from + count) to +-limit.
void clamp_range(parameter_vector& p, size_t from, size_t count, float limit) {
    for (size_t i = from; i < from + count; ++i) p[i] = std::clamp(p[i], -limit, limit);
}

// bias + the rows of the inputs.
KELDRA_HASWELL_CLONES void sum_rows(const float* params, const int* features, int count,
                                                                float* out) {
    const float* bias = params + FEATURE_BIAS_AT;
    for (int j = 0; j < HIDDEN; ++j) out[j] = bias[j];
    for (int i = 0; i < count; ++i) {
        const float* row = params + FEATURE_WEIGHTS_AT + static_cast<size_t>(features[i]) * HIDDEN;
        for (int j = 0; j < HIDDEN; ++j) out[j] += row[j];
    }
}

// The squared clipped activation of one half times its output weights.
KELDRA_HASWELL_CLONES float half_output(const float* sum, const float* weights) {
    float total = 0;
    for (int j = 0; j < HIDDEN; ++j) {
        const float a = std::clamp(sum[j], 0.0f, 1.0f);
        total += a * a * weights[j];
    }
    return total;
}

// The gradient of one half: output weights, then the sums, into the bias and the inputs' rows.
KELDRA_HASWELL_CLONES void half_backward(const float* params, const float* sum,
                                                                     const int* features, int count, size_t weights_at,
                                                                     float g, float* gradient) {
    alignas(64) float d_sum[HIDDEN];
    const float* weights = params + weights_at;
    for (int j = 0; j < HIDDEN; ++j) {
        const float a = std::clamp(sum[j], 0.0f, 1.0f);
        gradient[weights_at + j] += g * a * a;
        d_sum[j] = (sum[j] > 0.0f && sum[j] < 1.0f) ? 2.0f * a * weights[j] * g : 0.0f;
    }
    float* bias = gradient + FEATURE_BIAS_AT;
    for (int j = 0; j < HIDDEN; ++j) bias[j] += d_sum[j];
    for (int i = 0; i < count; ++i) {
        float* row = gradient + FEATURE_WEIGHTS_AT + static_cast<size_t>(features[i]) * HIDDEN;
        for (int j = 0; j < HIDDEN; ++j) row[j] += d_sum[j];
    }
}

// Rounds x * scale to an integer; false when it leaves [low, high].
bool round_into(float x, double scale, long low, long high, long& out) {
    const double v = std::round(static_cast<double>(x) * scale);
    if (v < low || v > high) return false;
    out = static_cast<long>(v);
    return true;
}

}  // namespace

// Uniform starts; the output bias at zero.
parameter_vector initial_parameters(uint64_t seed) {
    random_source random(seed);
    parameter_vector p(PARAMETER_COUNT, 0.0f);
    const float feature_spread = INITIAL_FEATURE_SPREAD / std::sqrt(static_cast<float>(play::MAX_GAME_PIECES));
    for (size_t i = FEATURE_WEIGHTS_AT; i < FEATURE_BIAS_AT; ++i) p[i] = uniform(random, feature_spread);
    for (size_t i = FEATURE_BIAS_AT; i < OUTPUT_WEIGHTS_AT; ++i) p[i] = 0.5f + uniform(random, 0.1f);
    const float output_spread = INITIAL_OUTPUT_SPREAD / std::sqrt(static_cast<float>(play::OUTPUT_INPUTS));
    for (size_t i = OUTPUT_WEIGHTS_AT; i < OUTPUT_BIAS_AT; ++i) p[i] = uniform(random, output_spread);
    return p;
}

// The first layer and the output weights; the output bias is held in 32 bits and needs no clamp.
void clamp_parameters(parameter_vector& p) {
    clamp_range(p, FEATURE_WEIGHTS_AT, OUTPUT_WEIGHTS_AT - FEATURE_WEIGHTS_AT, FEATURE_LIMIT);
    clamp_range(p, OUTPUT_WEIGHTS_AT, play::OUTPUT_INPUTS, OUTPUT_WEIGHT_LIMIT);
}

// Both views' sums, then both halves through the activation and the output weights.
float forward(const parameter_vector& params, const packed_position& p, position_pass& pass) {
    pass.own_count = view_features(p, p.side, pass.own);
    pass.other_count = view_features(p, p.side ^ 1, pass.other);
    sum_rows(params.data(), pass.own, pass.own_count, pass.own_sum);
    sum_rows(params.data(), pass.other, pass.other_count, pass.other_sum);
    const float* w = params.data() + OUTPUT_WEIGHTS_AT;
    return half_output(pass.own_sum, w) + half_output(pass.other_sum, w + HIDDEN) + params[OUTPUT_BIAS_AT];
}

// The output bias, then each half.
void backward(const parameter_vector& params, const position_pass& pass, float output_gradient, float* gradient) {
    gradient[OUTPUT_BIAS_AT] += output_gradient;
    half_backward(params.data(), pass.own_sum, pass.own, pass.own_count, OUTPUT_WEIGHTS_AT, output_gradient, gradient);
    half_backward(params.data(), pass.other_sum, pass.other, pass.other_count, OUTPUT_WEIGHTS_AT + HIDDEN,
                  output_gradient, gradient);
}

// Each value times its scale, rounded: first layer by A, output weights by B, output bias by A * B.
const char* quantize(const parameter_vector& params, int output_scale, play::network_weights& out) {
    constexpr double A = play::ACTIVATION_SCALE;
    constexpr double B = play::OUTPUT_WEIGHT_SCALE;
    long v = 0;
    for (size_t i = 0; i < FEATURE_BIAS_AT; ++i) {
        if (!round_into(params[FEATURE_WEIGHTS_AT + i], A, INT16_MIN, INT16_MAX, v))
            return "a feature weight does not fit 16 bits";
        out.feature_weights[i] = static_cast<int16_t>(v);
    }
    for (int j = 0; j < HIDDEN; ++j) {
        if (!round_into(params[FEATURE_BIAS_AT + j], A, INT16_MIN, INT16_MAX, v))
            return "a feature bias does not fit 16 bits";
        out.feature_bias[j] = static_cast<int16_t>(v);
    }
    for (int j = 0; j < play::OUTPUT_INPUTS; ++j) {
        if (!round_into(params[OUTPUT_WEIGHTS_AT + j], B, INT16_MIN, INT16_MAX, v))
            return "an output weight does not fit 16 bits";
        out.output_weights[j] = static_cast<int16_t>(v);
    }
    if (!round_into(params[OUTPUT_BIAS_AT], A * B, INT32_MIN, INT32_MAX, v))
        return "the output bias does not fit 32 bits";
    out.output_bias = static_cast<int32_t>(v);
    out.output_scale = output_scale;
    return play::network_range_fault(out);
}

}  // namespace learn
