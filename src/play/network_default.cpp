// The built-in network file, assembled into the program's read-only data from the file the build
// names in KELDRA_DEFAULT_NETWORK (nothing is generated into the source tree).
#include "play/network_default.h"

#ifdef KELDRA_DEFAULT_NETWORK
asm(".section .rodata\n"
    ".balign 64\n"
    ".globl keldra_default_network_begin\n"
    "keldra_default_network_begin:\n"
    ".incbin \"" KELDRA_DEFAULT_NETWORK
    "\"\n"
    ".globl keldra_default_network_end\n"
    "keldra_default_network_end:\n"
    ".previous\n");

extern "C" const unsigned char keldra_default_network_begin[];
extern "C" const unsigned char keldra_default_network_end[];
#endif

namespace play {

// The bytes between the two labels, or none.
network_bytes default_network_bytes() {
#ifdef KELDRA_DEFAULT_NETWORK
    return {keldra_default_network_begin,
            static_cast<size_t>(keldra_default_network_end - keldra_default_network_begin)};
#else
    return {nullptr, 0};
#endif
}

}  // namespace play
