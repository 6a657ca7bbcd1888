// Runs the engine on each tests/transcripts/NAME.in and compares its whole standard output with NAME.out.
//
// NAME.out is compared exactly, except that "<*>" in an expected line matches any text within that
// line (for timings). Optional: NAME.dir/ is copied into the empty working folder first (book files),
// NAME.cwd names a folder of the repository to run in instead (for the shipped books),
// NAME.status holds the expected exit status (default 0), NAME.env changes the engine's environment
// (a line VAR=value sets VAR, a line VAR alone removes it), and NAME.installed_books runs the engine
// built with tests/installed_books/ as its installed book folder instead of build/keldra.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string WILDCARD = "<*>";

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Whether `actual` matches `expected`, where each "<*>" stands for any run of characters.
bool line_matches(const std::string& expected, const std::string& actual) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t pos; (pos = expected.find(WILDCARD, start)) != std::string::npos; start = pos + WILDCARD.size())
        parts.push_back(expected.substr(start, pos - start));
    parts.push_back(expected.substr(start));
    if (parts.size() == 1) return expected == actual;
    if (actual.compare(0, parts.front().size(), parts.front()) != 0) return false;
    size_t at = parts.front().size();
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        const size_t found = actual.find(parts[i], at);
        if (found == std::string::npos) return false;
        at = found + parts[i].size();
    }
    const std::string& last = parts.back();
    return actual.size() >= at + last.size() && actual.compare(actual.size() - last.size(), last.size(), last) == 0;
}

// The single-quoted shell word for `text`.
std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The env(1) arguments for the lines of a NAME.env file: VAR=value sets VAR, VAR alone unsets it.
std::string environment_changes(const fs::path& env_file) {
    std::string arguments;
    for (const std::string& line : split_lines(read_file(env_file))) {
        if (line.empty()) continue;
        arguments += line.find('=') == std::string::npos ? " -u " : " ";
        arguments += shell_quoted(line);
    }
    return arguments;
}

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(TRANSCRIPT_DIR))
        if (entry.path().extension() == ".in") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Transcript : public ::testing::TestWithParam<std::string> {};

TEST_P(Transcript, OutputMatches) {
    const fs::path dir = TRANSCRIPT_DIR;
    const std::string name = GetParam();
    const fs::path work = fs::temp_directory_path() / ("keldra-transcript-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    if (fs::is_directory(dir / (name + ".dir")))
        fs::copy(dir / (name + ".dir"), work, fs::copy_options::recursive);
    const fs::path output = work / "stdout.txt";
    fs::path run_dir = work;
    if (fs::exists(dir / (name + ".cwd"))) {
        std::string relative = read_file(dir / (name + ".cwd"));
        relative.erase(relative.find_last_not_of(" \n") + 1);
        run_dir = dir.parent_path().parent_path() / relative;
    }
    const std::string engine =
        fs::exists(dir / (name + ".installed_books")) ? KELDRA_INSTALLED_BOOKS_BINARY : KELDRA_BINARY;
    std::string environment;
    if (fs::exists(dir / (name + ".env"))) environment = "env" + environment_changes(dir / (name + ".env")) + " ";
    const std::string command = "cd '" + run_dir.string() + "' && " + environment + "'" + engine + "' < '" +
                                (dir / (name + ".in")).string() + "' > '" + output.string() + "' 2>/dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << "the engine did not exit normally";
    int expected_status = 0;
    if (fs::exists(dir / (name + ".status"))) expected_status = std::stoi(read_file(dir / (name + ".status")));
    EXPECT_EQ(WEXITSTATUS(raw), expected_status);

    const auto expected = split_lines(read_file(dir / (name + ".out")));
    const auto actual = split_lines(read_file(output));
    const size_t n = std::max(expected.size(), actual.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string e = i < expected.size() ? expected[i] : "<missing>";
        const std::string a = i < actual.size() ? actual[i] : "<missing>";
        if (i >= expected.size() || i >= actual.size() || !line_matches(e, a)) {
            ADD_FAILURE() << "first difference at line " << i + 1 << "\n expected: [" << e << "]\n   actual: [" << a
                          << "]";
            break;
        }
    }
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, Transcript, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
