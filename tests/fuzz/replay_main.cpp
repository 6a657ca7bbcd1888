// Replays saved fuzz inputs (files, or every file in the folders named) as sessions of one mode;
// a crash or a sanitizer report fails the run, as it failed the fuzzer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "session_harness.h"

namespace {

namespace fs = std::filesystem;

// The files named, folders expanded to their files in name order.
std::vector<fs::path> collect_inputs(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        const fs::path path(argv[i]);
        if (!fs::exists(path)) {
            std::fprintf(stderr, "%s: no such file or folder\n", path.c_str());
            std::exit(2);
        }
        if (!fs::is_directory(path)) {
            inputs.push_back(path);
            continue;
        }
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(path))
            if (entry.is_regular_file()) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    return inputs;
}

// The whole file as bytes.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The session mode a name gives, or nullptr.
const session_mode* mode_named(const char* name) {
    static constexpr struct {
        const char* name;
        session_mode mode;
    } MODES[] = {{"console", session_mode::console}, {"xboard", session_mode::xboard}, {"uci", session_mode::uci}};
    for (const auto& m : MODES)
        if (std::strcmp(name, m.name) == 0) return &m.mode;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const session_mode* mode = argc >= 3 ? mode_named(argv[1]) : nullptr;
    if (mode == nullptr) {
        std::fprintf(stderr, "usage: %s console|xboard|uci FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    int replayed = 0;
    for (const fs::path& path : collect_inputs(argc, argv)) {
        const std::string bytes = read_file(path);
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        std::fprintf(stderr, "replaying %s\n", path.c_str());
        if (!session_is_affordable(data, bytes.size())) {
            std::fprintf(stderr, "%s: refused by the cost guard, so the fuzzer never ran it\n", path.c_str());
            return 1;
        }
        run_session(*mode, data, bytes.size());
        ++replayed;
    }
    std::fprintf(stderr, "%d %s inputs replayed\n", replayed, argv[1]);
    return 0;
}
