// Coverage-guided fuzz target: arbitrary bytes read as a network file.
#include <memory>
#include <string>

#include "play/network_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto weights = std::make_unique<play::network_weights>();
    std::string provenance;
    play::read_network(data, size, *weights, provenance);
    return 0;
}
