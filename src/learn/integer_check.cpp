// The integer evaluation, term by term.
#include "learn/integer_check.h"

#include <algorithm>
#include <cstdint>

namespace learn {

namespace {

// The activated sum of one view, times its half of the output weights.
int64_t view_output(const play::network_weights& w, const packed_position& p, int view, const int16_t* weights) {
    int features[PACKED_PIECES];
    const int count = view_features(p, view, features);
    int64_t total = 0;
    for (int j = 0; j < play::HIDDEN; ++j) {
        int64_t sum = w.feature_bias[j];
        for (int i = 0; i < count; ++i) sum += play::feature_row(w, features[i])[j];
        const int64_t a = std::clamp<int64_t>(sum, 0, play::ACTIVATION_SCALE);
        total += a * a * weights[j];
    }
    return total;
}

}  // namespace

// The side to move's half, the other's, and the network's final scaling.
int integer_evaluation(const play::network_weights& w, const packed_position& p) {
    const int64_t total =
        view_output(w, p, p.side, w.output_weights) + view_output(w, p, p.side ^ 1, w.output_weights + play::HIDDEN);
    return play::network_score(w, static_cast<int32_t>(total));
}

}  // namespace learn
