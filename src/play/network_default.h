// The network file built into the program (networks/default.knet at build time, or the file the
// build was given); empty when the build had none.
#pragma once

#include <cstddef>

namespace play {

struct network_bytes {
    const unsigned char* data;
    size_t size;
};

// The built-in network file's bytes.
network_bytes default_network_bytes();

}  // namespace play
