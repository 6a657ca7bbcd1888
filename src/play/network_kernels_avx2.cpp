// The network's kernels with AVX2, compiled for it function by function so that the build still
// targets the baseline processor; chosen only where the processor reports AVX2.
#include "play/network.h"
#include "play/network_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace play {

namespace {

constexpr int LANES = 16;  // 16-bit entries in one register
constexpr int REGISTERS = HIDDEN / LANES;
static_assert(HIDDEN % LANES == 0, "the hidden layer fills whole registers");

// The accumulator held in registers while every row is added and subtracted.
[[gnu::target("avx2")]] void avx2_update(int16_t* out, const int16_t* in, const int16_t* const* added, int added_count,
                                         const int16_t* const* removed, int removed_count) {
    __m256i acc[REGISTERS];
    for (int k = 0; k < REGISTERS; ++k) acc[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k * LANES));
    for (int r = 0; r < added_count; ++r)
        for (int k = 0; k < REGISTERS; ++k)
            acc[k] =
                _mm256_add_epi16(acc[k], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(added[r] + k * LANES)));
    for (int r = 0; r < removed_count; ++r)
        for (int k = 0; k < REGISTERS; ++k)
            acc[k] =
                _mm256_sub_epi16(acc[k], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(removed[r] + k * LANES)));
    for (int k = 0; k < REGISTERS; ++k) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k * LANES), acc[k]);
}

// a * (a * weight) of one half added into eight 32-bit sums: the inner product fits 16 bits.
[[gnu::target("avx2")]] __m256i add_half(__m256i sum, const int16_t* half, const int16_t* weights) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi16(ACTIVATION_SCALE);
    for (int k = 0; k < REGISTERS; ++k) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(half + k * LANES));
        const __m256i a = _mm256_min_epi16(_mm256_max_epi16(x, zero), top);
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + k * LANES));
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(a, _mm256_mullo_epi16(a, w)));
    }
    return sum;
}

// Both halves, then the eight sums added together.
[[gnu::target("avx2")]] int32_t avx2_output_sum(const int16_t* own, const int16_t* other, const int16_t* weights) {
    __m256i sum = add_half(_mm256_setzero_si256(), own, weights);
    sum = add_half(sum, other, weights + HIDDEN);
    const __m128i quad = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    const __m128i pair = _mm_add_epi32(quad, _mm_shuffle_epi32(quad, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128i one = _mm_add_epi32(pair, _mm_shuffle_epi32(pair, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(one);
}

constexpr network_kernels AVX2{"avx2", avx2_update, avx2_output_sum};

}  // namespace

// The set above.
const network_kernels* avx2_kernels() { return &AVX2; }

}  // namespace play

#else

namespace play {

// No AVX2 outside the x86 processors.
const network_kernels* avx2_kernels() { return nullptr; }

}  // namespace play

#endif
