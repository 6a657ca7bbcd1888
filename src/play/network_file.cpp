// Writing and reading network files.
#include "play/network_file.h"

#include <bit>
#include <cstring>

namespace play {

namespace {

static_assert(std::endian::native == std::endian::little, "network files are read as they are in memory");

constexpr char NETWORK_MAGIC[8] = {'K', 'L', 'D', 'R', 'N', 'N', 'E', 'T'};
constexpr uint32_t NETWORK_FORMAT_VERSION = 1;
constexpr uint32_t ARCHITECTURE_SQUARED_CLIPPED = 1;
constexpr uint32_t OUTPUTS = 1;
constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;

// The header's fixed fields after the magic, in file order.
struct network_header {
    uint32_t version;
    uint32_t architecture;
    uint32_t inputs;
    uint32_t hidden;
    uint32_t outputs;
    uint32_t activation_scale;
    uint32_t output_weight_scale;
    uint32_t output_scale;
    uint32_t provenance_length;
};
static_assert(sizeof(network_header) == 9 * sizeof(uint32_t), "the header is read as stored");

// The weights' sizes in file order, each stored as in memory.
constexpr size_t FEATURE_WEIGHT_BYTES = sizeof(network_weights::feature_weights);
constexpr size_t FEATURE_BIAS_BYTES = sizeof(network_weights::feature_bias);
constexpr size_t OUTPUT_WEIGHT_BYTES = sizeof(network_weights::output_weights);
constexpr size_t OUTPUT_BIAS_BYTES = sizeof(network_weights::output_bias);
constexpr size_t WEIGHT_BYTES = FEATURE_WEIGHT_BYTES + FEATURE_BIAS_BYTES + OUTPUT_WEIGHT_BYTES + OUTPUT_BIAS_BYTES;

// 64-bit FNV-1a over bytes, continuing from `hash`.
uint64_t fnv1a(const unsigned char* data, size_t size, uint64_t hash) {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * FNV_PRIME;
    return hash;
}

// The checksum of the output scale and the weights in file order.
uint64_t weights_checksum(const network_weights& w) {
    const uint32_t scale = static_cast<uint32_t>(w.output_scale);
    uint64_t hash = fnv1a(reinterpret_cast<const unsigned char*>(&scale), sizeof scale, FNV_OFFSET);
    hash = fnv1a(reinterpret_cast<const unsigned char*>(w.feature_weights), FEATURE_WEIGHT_BYTES, hash);
    hash = fnv1a(reinterpret_cast<const unsigned char*>(w.feature_bias), FEATURE_BIAS_BYTES, hash);
    hash = fnv1a(reinterpret_cast<const unsigned char*>(w.output_weights), OUTPUT_WEIGHT_BYTES, hash);
    return fnv1a(reinterpret_cast<const unsigned char*>(&w.output_bias), OUTPUT_BIAS_BYTES, hash);
}

// The header this build writes and reads (the provenance length and output scale vary).
network_header expected_header(uint32_t output_scale, uint32_t provenance_length) {
    return {NETWORK_FORMAT_VERSION, ARCHITECTURE_SQUARED_CLIPPED, NETWORK_INPUTS, HIDDEN,           OUTPUTS,
            ACTIVATION_SCALE,       OUTPUT_WEIGHT_SCALE,          output_scale,   provenance_length};
}

// A cursor over the file's bytes that refuses to read past its end.
struct byte_reader {
    const unsigned char* data;
    size_t size;
    size_t at = 0;

    // Copies `n` bytes to `out`; false when fewer are left.
    bool take(void* out, size_t n) {
        if (size - at < n) return false;
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    }
};

// The fields that tell what the file is, compared one by one with what this build reads.
const char* header_fault(const network_header& h) {
    const network_header e = expected_header(h.output_scale, h.provenance_length);
    if (h.version != e.version) return "another format version";
    if (h.architecture != e.architecture) return "another architecture";
    if (h.inputs != e.inputs || h.hidden != e.hidden || h.outputs != e.outputs) return "other layer sizes";
    if (h.activation_scale != e.activation_scale || h.output_weight_scale != e.output_weight_scale)
        return "other scale factors";
    if (h.output_scale == 0 || h.output_scale > INT16_MAX) return "an output scale out of range";
    if (h.provenance_length > MAX_PROVENANCE_BYTES) return "a provenance text too long";
    return nullptr;
}

// The weights in file order.
bool read_weights(byte_reader& in, network_weights& out) {
    return in.take(out.feature_weights, FEATURE_WEIGHT_BYTES) && in.take(out.feature_bias, FEATURE_BIAS_BYTES) &&
           in.take(out.output_weights, OUTPUT_WEIGHT_BYTES) && in.take(&out.output_bias, OUTPUT_BIAS_BYTES);
}

// Appends `n` bytes.
void put(std::vector<unsigned char>& out, const void* data, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + n);
}

}  // namespace

// Magic, header, provenance, checksum, weights, the end of the file, the ranges: the first fault wins.
const char* read_network(const unsigned char* data, size_t size, network_weights& out, std::string& provenance) {
    byte_reader in{data, size};
    char magic[sizeof NETWORK_MAGIC];
    network_header h;
    if (!in.take(magic, sizeof magic) || std::memcmp(magic, NETWORK_MAGIC, sizeof magic) != 0)
        return "not a Keldra network file";
    if (!in.take(&h, sizeof h)) return "the file is too short";
    if (const char* fault = header_fault(h)) return fault;
    std::string text(h.provenance_length, '\0');
    uint64_t checksum = 0;
    if (!in.take(text.data(), text.size()) || !in.take(&checksum, sizeof checksum)) return "the file is too short";
    if (size - in.at < WEIGHT_BYTES) return "the file is too short";
    if (size - in.at > WEIGHT_BYTES) return "the file is too long";
    read_weights(in, out);
    out.output_scale = static_cast<int32_t>(h.output_scale);
    if (weights_checksum(out) != checksum) return "the checksum of the weights does not match";
    if (const char* fault = network_range_fault(out)) return fault;
    provenance = text;
    return nullptr;
}

// The same fields in the same order.
std::vector<unsigned char> write_network(const network_weights& w, const std::string& provenance) {
    std::vector<unsigned char> out;
    const network_header h =
        expected_header(static_cast<uint32_t>(w.output_scale), static_cast<uint32_t>(provenance.size()));
    const uint64_t checksum = weights_checksum(w);
    put(out, NETWORK_MAGIC, sizeof NETWORK_MAGIC);
    put(out, &h, sizeof h);
    put(out, provenance.data(), provenance.size());
    put(out, &checksum, sizeof checksum);
    put(out, w.feature_weights, FEATURE_WEIGHT_BYTES);
    put(out, w.feature_bias, FEATURE_BIAS_BYTES);
    put(out, w.output_weights, OUTPUT_WEIGHT_BYTES);
    put(out, &w.output_bias, OUTPUT_BIAS_BYTES);
    return out;
}

}  // namespace play
