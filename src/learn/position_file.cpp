// Writing and reading the trainer's position files.
#include "learn/position_file.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace learn {

namespace {

static_assert(std::endian::native == std::endian::little, "position files are read as they are in memory");

constexpr char POSITION_MAGIC[8] = {'K', 'L', 'D', 'P', 'O', 'S', 'N', 'S'};
constexpr uint32_t POSITION_FILE_VERSION = 1;
// No provenance is longer than this: a file claiming more is no position file.
constexpr uint32_t MAX_PROVENANCE = 1u << 24;

// The fixed part of the header.
struct position_header {
    uint32_t version;
    uint32_t record_size;
    uint64_t count;
    uint32_t provenance_length;
};

// Writes `size` bytes; false when the file took fewer.
bool put(std::FILE* f, const void* data, size_t size) { return std::fwrite(data, 1, size, f) == size; }

// Reads `size` bytes; false when the file had fewer.
bool get(std::FILE* f, void* data, size_t size) { return std::fread(data, 1, size, f) == size; }

// The header's fields after the magic, read one by one; false at the end of the file.
bool read_header(std::FILE* f, position_header& h) {
    return get(f, &h.version, sizeof h.version) && get(f, &h.record_size, sizeof h.record_size) &&
           get(f, &h.count, sizeof h.count) && get(f, &h.provenance_length, sizeof h.provenance_length);
}

// The bytes from the reading position to the end of the file.
uint64_t bytes_left(std::FILE* f) {
    const long here = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    const long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end > here ? static_cast<uint64_t>(end - here) : 0;
}

// The records of a file whose header was read, their room checked first and each record after.
bool read_records(std::FILE* f, const position_header& h, std::vector<packed_position>& out, std::string& fault) {
    const uint64_t left = bytes_left(f);
    if (h.count > left / sizeof(packed_position)) {
        fault = "is shorter than its count of positions";
        return false;
    }
    if (left != h.count * sizeof(packed_position)) {
        fault = "has bytes after its last position";
        return false;
    }
    const size_t first = out.size();
    out.resize(first + h.count);
    if (!get(f, out.data() + first, h.count * sizeof(packed_position))) {
        out.resize(first);
        fault = "could not be read to its end";
        return false;
    }
    for (size_t i = first; i < out.size(); ++i)
        if (!packed_position_valid(out[i])) {
            fault = "has a malformed position, number " + std::to_string(i - first + 1);
            out.resize(first);
            return false;
        }
    return true;
}

// The header checked field by field, then the provenance and the records.
bool read_open_file(std::FILE* f, std::vector<packed_position>& out, std::string& provenance, std::string& fault) {
    char magic[sizeof POSITION_MAGIC];
    position_header h;
    if (!get(f, magic, sizeof magic) || std::memcmp(magic, POSITION_MAGIC, sizeof magic) != 0) {
        fault = "is not a position file";
        return false;
    }
    if (!read_header(f, h)) {
        fault = "ends inside its header";
        return false;
    }
    if (h.version != POSITION_FILE_VERSION || h.record_size != sizeof(packed_position)) {
        fault = "is of another version (" + std::to_string(h.version) + ")";
        return false;
    }
    if (h.provenance_length > MAX_PROVENANCE) {
        fault = "has a provenance text too long to be one";
        return false;
    }
    std::string text(h.provenance_length, '\0');
    if (!get(f, text.data(), text.size())) {
        fault = "ends inside its provenance text";
        return false;
    }
    if (!read_records(f, h, out, fault)) return false;
    provenance += text;
    return true;
}

}  // namespace

// The header, the provenance, then the records as they are in memory.
bool write_position_file(const std::string& path, const std::vector<packed_position>& records,
                         const std::string& provenance, std::string& fault) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        fault = "cannot write " + path;
        return false;
    }
    const position_header h{POSITION_FILE_VERSION, sizeof(packed_position), records.size(),
                            static_cast<uint32_t>(provenance.size())};
    bool good = put(f, POSITION_MAGIC, sizeof POSITION_MAGIC) && put(f, &h.version, sizeof h.version) &&
                put(f, &h.record_size, sizeof h.record_size) && put(f, &h.count, sizeof h.count) &&
                put(f, &h.provenance_length, sizeof h.provenance_length) &&
                put(f, provenance.data(), provenance.size()) &&
                put(f, records.data(), records.size() * sizeof(packed_position));
    if (std::fclose(f) != 0) good = false;
    if (!good) fault = "could not write every position to " + path;
    return good;
}

// Opens the file and reads it whole; the reason names the file.
bool read_position_file(const std::string& path, std::vector<packed_position>& out, std::string& provenance,
                        std::string& fault) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        fault = path + ": cannot be read";
        return false;
    }
    const bool good = read_open_file(f, out, provenance, fault);
    std::fclose(f);
    if (!good) fault = path + " " + fault;
    return good;
}

}  // namespace learn
