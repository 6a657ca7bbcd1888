// The network in use, read from the built-in bytes or from a file.
#include "play/network_store.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "play/network_default.h"
#include "play/network_file.h"

namespace play {

namespace {

// No network file is larger than this: a larger file is refused before it is read whole.
constexpr std::streamoff MAX_NETWORK_FILE_BYTES = 16 << 20;

struct network_slot {
    std::unique_ptr<network_weights> weights;
    std::string origin = "none";
    std::string provenance;
    bool tried_default = false;
};

// The one slot, made on first use.
network_slot& slot() {
    static network_slot s;
    return s;
}

// Reads the bytes into a new network and, when they are one, puts it in use under `origin`.
const char* install(const unsigned char* data, size_t size, const std::string& origin) {
    auto weights = std::make_unique<network_weights>();
    std::string provenance;
    if (const char* fault = read_network(data, size, *weights, provenance)) return fault;
    network_slot& s = slot();
    s.weights = std::move(weights);
    s.origin = origin;
    s.provenance = provenance;
    return nullptr;
}

}  // namespace

// The built-in network is read on the first call, so that a process that never evaluates with the
// network never reads it.
const network_weights* network_in_use() {
    network_slot& s = slot();
    if (!s.tried_default) {
        s.tried_default = true;
        use_default_network();
    }
    return s.weights.get();
}

// What the slot says of the network in it, the built-in one read first.
const std::string& network_origin() {
    network_in_use();
    return slot().origin;
}
const std::string& network_provenance() {
    network_in_use();
    return slot().provenance;
}

// The built-in bytes, read again.
const char* use_default_network() {
    slot().tried_default = true;
    const network_bytes bytes = default_network_bytes();
    if (bytes.size == 0) return "this build has no built-in network";
    return install(bytes.data, bytes.size, "built-in");
}

// The whole file, read at once; the built-in network is in use before, so that a refusal leaves it.
const char* use_network_file(const std::string& path) {
    network_in_use();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return "the file cannot be read";
    const std::streamoff size = in.tellg();
    if (size < 0 || size > MAX_NETWORK_FILE_BYTES) return "the file is too long";
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return "the file cannot be read";
    return install(bytes.data(), bytes.size(), path);
}

}  // namespace play
