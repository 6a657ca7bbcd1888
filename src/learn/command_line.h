// The command lines of the generator and the tuner: "--name value" options of a known set, and
// plain arguments (file names). A fault (an unknown option, a missing or malformed value) is kept as
// a message for the caller to print with its usage.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace learn {

// The text with every absolute path in it (a word beginning with '/' or "~/") cut to its last
// part, the file's name, so that a provenance names no folder of the machine that made the file.
std::string without_folders(const std::string& text);

class command_line {
public:
    // Reads argv[1..]; `names` are the options this program knows, each taking a value.
    command_line(int argc, char** argv, std::initializer_list<const char*> names);

    bool has(const char* name) const { return values_.count(name) != 0; }
    // The option's value, or `fallback` when it is not given.
    std::string text(const char* name, const char* fallback) const;
    // The value as a whole number, at least `low`; a fault when it is not one.
    uint64_t number(const char* name, uint64_t fallback, uint64_t low = 0);
    // The value as a real number; a fault when it is not one.
    double real(const char* name, double fallback);
    // The arguments that are no option, in order.
    const std::vector<std::string>& plain() const { return plain_; }
    // The program's words as typed, without the folders of absolute paths (for provenance).
    const std::string& typed() const { return typed_; }
    // Empty when everything read well; else what went wrong.
    const std::string& fault() const { return fault_; }

private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> plain_;
    std::string typed_;
    std::string fault_;
};

}  // namespace learn
