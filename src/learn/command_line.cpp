// Reading "--name value" options and plain arguments.
#include "learn/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

namespace learn {

namespace {

constexpr const char* OPTION_PREFIX = "--";

// The program's name without its folder, so that a provenance line names no machine's paths.
std::string program_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Whether the word at `at` of `text` begins an absolute path.
bool starts_absolute_path(const std::string& text, size_t at) {
    return text.compare(at, 1, "/") == 0 || text.compare(at, 2, "~/") == 0;
}

}  // namespace

// Word by word: an absolute path keeps what follows its last '/'.
std::string without_folders(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        out += starts_absolute_path(text, at) ? word.substr(word.find_last_of('/') + 1) : word;
        if (end < text.size()) out += ' ';
        at = end + 1;
    }
    return out;
}

// Sorts the words into known options with their values and plain arguments, noting the first fault.
command_line::command_line(int argc, char** argv, std::initializer_list<const char*> names) {
    const std::set<std::string> known(names.begin(), names.end());
    typed_ = program_name(argc > 0 ? argv[0] : "");
    for (int i = 1; i < argc; ++i) {
        typed_ += " " + without_folders(argv[i]);
        if (std::strncmp(argv[i], OPTION_PREFIX, std::strlen(OPTION_PREFIX)) != 0) {
            plain_.push_back(argv[i]);
            continue;
        }
        const std::string name = argv[i] + std::strlen(OPTION_PREFIX);
        if (known.count(name) == 0) {
            if (fault_.empty()) fault_ = "unknown option --" + name;
            continue;
        }
        if (i + 1 >= argc) {
            if (fault_.empty()) fault_ = "option --" + name + " needs a value";
            continue;
        }
        values_[name] = argv[++i];
        typed_ += " " + without_folders(argv[i]);
    }
}

// The value as given.
std::string command_line::text(const char* name, const char* fallback) const {
    const auto found = values_.find(name);
    return found != values_.end() ? found->second : fallback;
}

// The value read as an unsigned decimal number.
uint64_t command_line::number(const char* name, uint64_t fallback, uint64_t low) {
    const auto found = values_.find(name);
    if (found == values_.end()) return fallback;
    const char* text = found->second.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || text[0] == '-' || value < low) {
        if (fault_.empty())
            fault_ = "--" + std::string(name) + " needs a whole number of at least " + std::to_string(low);
        return fallback;
    }
    return value;
}

// The value read as a decimal real.
double command_line::real(const char* name, double fallback) {
    const auto found = values_.find(name);
    if (found == values_.end()) return fallback;
    const char* text = found->second.c_str();
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0') {
        if (fault_.empty()) fault_ = "--" + std::string(name) + " needs a number";
        return fallback;
    }
    return value;
}

}  // namespace learn
