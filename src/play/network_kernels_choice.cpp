// The choice of kernels by what the processor reports, made once.
#include "play/network_kernels.h"

namespace play {

namespace {

// Whether the processor runs AVX2 instructions.
bool processor_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

// The portable set, then AVX2 where both the build and the processor have it.
int runnable_kernels(const network_kernels* out[MAX_KERNEL_SETS]) {
    int count = 0;
    out[count++] = &portable_kernels();
    if (avx2_kernels() != nullptr && processor_has_avx2()) out[count++] = avx2_kernels();
    return count;
}

// The fastest runnable set, kept from the first call.
const network_kernels& chosen_kernels() {
    static const network_kernels* const chosen = [] {
        const network_kernels* sets[MAX_KERNEL_SETS];
        return sets[runnable_kernels(sets) - 1];
    }();
    return *chosen;
}

}  // namespace play
