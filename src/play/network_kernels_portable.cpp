// The network's kernels in plain C++: the reference every vector path must equal.
#include <algorithm>

#include "play/network.h"
#include "play/network_kernels.h"

namespace play {

namespace {

// Sums in full width; the final narrowing wraps exactly as 16-bit vector adds do.
void portable_update(int16_t* out, const int16_t* in, const int16_t* const* added, int added_count,
                     const int16_t* const* removed, int removed_count) {
    for (int j = 0; j < HIDDEN; ++j) {
        int v = in[j];
        for (int r = 0; r < added_count; ++r) v += added[r][j];
        for (int r = 0; r < removed_count; ++r) v -= removed[r][j];
        out[j] = static_cast<int16_t>(v);
    }
}

// a * a * weight for each entry of one half.
int32_t half_sum(const int16_t* half, const int16_t* weights) {
    int32_t sum = 0;
    for (int j = 0; j < HIDDEN; ++j) {
        const int32_t a = std::clamp<int32_t>(half[j], 0, ACTIVATION_SCALE);
        sum += a * a * weights[j];
    }
    return sum;
}

// The two halves, each against its own weights.
int32_t portable_output_sum(const int16_t* own, const int16_t* other, const int16_t* weights) {
    return half_sum(own, weights) + half_sum(other, weights + HIDDEN);
}

constexpr network_kernels PORTABLE{"portable", portable_update, portable_output_sum};

}  // namespace

// The one portable set.
const network_kernels& portable_kernels() { return PORTABLE; }

}  // namespace play
