// Writing and reading the trainer's checkpoints.
#include "learn/training_checkpoint.h"

#include <cstdio>
#include <cstring>

namespace learn {

namespace {

constexpr char CHECKPOINT_MAGIC[8] = {'K', 'L', 'D', 'R', 'T', 'R', 'C', 'K'};
constexpr uint32_t CHECKPOINT_VERSION = 1;

// Writes `size` bytes; false when the file took fewer.
bool put(std::FILE* f, const void* data, size_t size) { return std::fwrite(data, 1, size, f) == size; }
// Reads `size` bytes; false when the file had fewer.
bool get(std::FILE* f, void* data, size_t size) { return std::fread(data, 1, size, f) == size; }

// The fields in file order.
bool write_state(std::FILE* f, const training_state& s) {
    const uint64_t count = s.params.size();
    const uint32_t epochs = static_cast<uint32_t>(s.epochs_done);
    return put(f, CHECKPOINT_MAGIC, sizeof CHECKPOINT_MAGIC) &&
           put(f, &CHECKPOINT_VERSION, sizeof CHECKPOINT_VERSION) && put(f, &count, sizeof count) &&
           put(f, &s.steps, sizeof s.steps) && put(f, &epochs, sizeof epochs) && put(f, &s.scale, sizeof s.scale) &&
           put(f, s.params.data(), count * sizeof(float)) && put(f, s.first_moment.data(), count * sizeof(float)) &&
           put(f, s.second_moment.data(), count * sizeof(float));
}

// The fields in file order, each checked; the file must end after them.
const char* read_state(std::FILE* f, training_state& s) {
    char magic[sizeof CHECKPOINT_MAGIC];
    uint32_t version = 0;
    uint64_t count = 0;
    uint32_t epochs = 0;
    if (!get(f, magic, sizeof magic) || std::memcmp(magic, CHECKPOINT_MAGIC, sizeof magic) != 0)
        return "is no checkpoint";
    if (!get(f, &version, sizeof version) || version != CHECKPOINT_VERSION) return "is of another version";
    if (!get(f, &count, sizeof count) || count != PARAMETER_COUNT) return "is of another network";
    if (!get(f, &s.steps, sizeof s.steps) || !get(f, &epochs, sizeof epochs) || !get(f, &s.scale, sizeof s.scale))
        return "is cut short";
    s.epochs_done = static_cast<int>(epochs);
    for (parameter_vector* v : {&s.params, &s.first_moment, &s.second_moment}) {
        v->assign(count, 0.0f);
        if (!get(f, v->data(), count * sizeof(float))) return "is cut short";
    }
    if (std::fgetc(f) != EOF) return "has bytes after its end";
    return nullptr;
}

}  // namespace

// A temporary file beside the checkpoint, renamed over it once written.
bool save_checkpoint(const std::string& path, const training_state& state, std::string& fault) {
    const std::string temporary = path + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) {
        fault = "cannot write " + temporary;
        return false;
    }
    bool good = write_state(f, state);
    if (std::fclose(f) != 0) good = false;
    if (!good || std::rename(temporary.c_str(), path.c_str()) != 0) {
        fault = "could not write the checkpoint " + path;
        return false;
    }
    return true;
}

// The whole file, or a reason naming it.
bool load_checkpoint(const std::string& path, training_state& state, std::string& fault) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        fault = path + " cannot be read";
        return false;
    }
    const char* problem = read_state(f, state);
    std::fclose(f);
    if (problem != nullptr) fault = path + " " + problem;
    return problem == nullptr;
}

}  // namespace learn
