// The network's inner loops, written once portably and once per instruction set, each giving the
// same integers; the fastest the processor runs is chosen once, at start-up.
#pragma once

#include <cstdint>

namespace play {

struct network_kernels {
    const char* name;
    // out = in + the rows `added` - the rows `removed`, HIDDEN entries each, wrapping in 16 bits.
    void (*update)(int16_t* out, const int16_t* in, const int16_t* const* added, int added_count,
                   const int16_t* const* removed, int removed_count);
    // Both halves (the side to move's, the other's) through the squared clipped activation, times the
    // output weights, summed.
    int32_t (*output_sum)(const int16_t* own, const int16_t* other, const int16_t* weights);
};

// The plain C++ kernels: every processor runs them.
const network_kernels& portable_kernels();
// The AVX2 kernels, or nullptr when this build has none.
const network_kernels* avx2_kernels();

// Every kernel set this processor can run, the portable one first; returns their count.
constexpr int MAX_KERNEL_SETS = 2;
int runnable_kernels(const network_kernels* out[MAX_KERNEL_SETS]);
// The kernels in use: the last runnable set, chosen on the first call.
const network_kernels& chosen_kernels();

}  // namespace play
