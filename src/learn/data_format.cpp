// Sample and provenance lines of the training data, written and read.
#include "learn/data_format.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace learn {

namespace {

constexpr const char* FIELD_SEPARATOR = " | ";
constexpr const char* PROVENANCE_TAG = "# keldra-datagen ";
constexpr const char* RESULT_TEXTS[] = {"0", "0.5", "1"};

// The text between `from` and the next separator (or the end), without blanks around it, into out.
const char* read_field(const char* from, char* out, size_t size) {
    const char* end = std::strstr(from, FIELD_SEPARATOR);
    const char* stop = end != nullptr ? end : from + std::strlen(from);
    while (from < stop && *from == ' ') ++from;
    const char* last = stop;
    while (last > from && (last[-1] == ' ' || last[-1] == '\n' || last[-1] == '\r')) --last;
    const size_t n = static_cast<size_t>(last - from);
    if (n + 1 > size) return nullptr;
    std::memcpy(out, from, n);
    out[n] = '\0';
    return end != nullptr ? end + std::strlen(FIELD_SEPARATOR) : stop;
}

// The result text as a value; false for anything but the three results.
bool read_result(const char* text, double& out) {
    for (int r = 0; r < 3; ++r)
        if (std::strcmp(text, RESULT_TEXTS[r]) == 0) {
            out = result_value(static_cast<game_result>(r));
            return true;
        }
    return false;
}

// A whole decimal integer; false when the text is anything else.
bool read_integer(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end != text && *end == '\0';
}

}  // namespace

// White's share of the point.
double result_value(game_result r) {
    return r == game_result::white_wins ? 1.0 : r == game_result::draw ? 0.5 : 0.0;
}

// "<fen> | <result> | <score>\n".
int format_sample_line(char* buf, size_t size, const char* fen, game_result result, int score) {
    return std::snprintf(buf, size, "%s%s%s%s%d\n", fen, FIELD_SEPARATOR, RESULT_TEXTS[static_cast<int>(result)],
                         FIELD_SEPARATOR, score);
}

// The three fields, each checked: a FEN text, one of the three results, a whole number.
bool parse_sample_line(const char* line, data_sample& out) {
    char result[8];
    char score[16];
    const char* p = read_field(line, out.fen, sizeof out.fen);
    if (p == nullptr || *p == '\0' || out.fen[0] == '\0') return false;
    p = read_field(p, result, sizeof result);
    if (p == nullptr || *p == '\0' || !read_result(result, out.result)) return false;
    p = read_field(p, score, sizeof score);
    long long value = 0;
    if (p == nullptr || *p != '\0' || !read_integer(score, value)) return false;
    out.score = static_cast<int>(value);
    return true;
}

// "# keldra-datagen seed=... variant=...\n".
int format_provenance_line(char* buf, size_t size, const data_provenance& p) {
    return std::snprintf(buf, size,
                         "%sseed=%" PRIu64 " shard=%" PRIu64 " games=%d nodes=%" PRIu64 " eval=%s variant=%s\n",
                         PROVENANCE_TAG, p.seed, p.shard, p.games, p.nodes, p.evaluation, p.variant);
}

// The six settings after the tag, all of them.
bool parse_provenance_line(const char* line, data_provenance& out) {
    const size_t tag = std::strlen(PROVENANCE_TAG);
    if (std::strncmp(line, PROVENANCE_TAG, tag) != 0) return false;
    return std::sscanf(line + tag,
                       "seed=%" SCNu64 " shard=%" SCNu64 " games=%d nodes=%" SCNu64 " eval=%15s variant=%15s",
                       &out.seed, &out.shard, &out.games, &out.nodes, out.evaluation, out.variant) == 6;
}

// A line that is blank or starts (after blanks) with '#'.
bool is_comment_line(const char* line) {
    while (*line == ' ' || *line == '\t') ++line;
    return *line == '#' || *line == '\0' || *line == '\n' || *line == '\r';
}

}  // namespace learn
