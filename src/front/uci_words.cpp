// Splitting, comparing, reading and joining the words of a UCI command line.
#include "front/uci_words.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "front/input.h"
#include "rules/chars.h"

namespace uci_mode {

// Each run of blanks ends a word and is cleared to NULs.
int split_words(char* text, char** words, int max_words) {
    int n = 0;
    char* p = text;
    for (;;) {
        while (is_space(*p)) *p++ = '\0';
        if (*p == '\0' || n == max_words) return n;
        words[n++] = p;
        while (*p != '\0' && !is_space(*p)) ++p;
    }
}

// Nothing left after the blanks.
bool is_blank_line(const char* text) {
    while (is_space(*text)) ++text;
    return *text == '\0';
}

// The word at the start of the line, after blanks, followed by a blank or the end.
bool first_word_is(const char* text, const char* word) {
    while (is_space(*text)) ++text;
    const size_t n = std::strlen(word);
    return std::strncmp(text, word, n) == 0 && (text[n] == '\0' || is_space(text[n]));
}

// Compared without letter case.
bool same_name(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The whole word as a number.
bool read_number(const char* word, int& value) {
    const char* p = word;
    return parse_int(p, value) && *p == '\0';
}

// The whole word as a 64-bit number.
bool read_number(const char* word, long long& value) {
    const char* p = word;
    return parse_int64(p, value) && *p == '\0';
}

// As many whole words as fit.
void join_words(char** words, int from, int to, char* out, size_t size) {
    out[0] = '\0';
    size_t n = 0;
    for (int i = from; i < to; ++i) {
        const int written = std::snprintf(out + n, size - n, "%s%s", i > from ? " " : "", words[i]);
        if (written < 0 || n + static_cast<size_t>(written) >= size) return;
        n += static_cast<size_t>(written);
    }
}

}  // namespace uci_mode
