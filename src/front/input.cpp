// Console input: words, numbers and rest-of-line arguments read from standard input.
#include "front/input.h"

#include <poll.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "rules/chars.h"

namespace {

constexpr int MAX_TEXT = INPUT_BUFFER_SIZE - 1;

// A word read ahead by peek_word_on_line and given back.
char pending_word[INPUT_BUFFER_SIZE];
bool has_pending_word = false;


// Skips white space; returns the first other character (or EOF), left unread.
int skip_space() {
    int c = std::getchar();
    while (c != EOF && is_space(c)) c = std::getchar();
    if (c != EOF) std::ungetc(c, stdin);
    return c;
}

// Reads a run of non-space characters starting now into buf, cut to 255 characters.
void read_run(char* buf) {
    int n = 0;
    int c = std::getchar();
    while (c != EOF && !is_space(c)) {
        if (n < MAX_TEXT) buf[n++] = static_cast<char>(c);
        c = std::getchar();
    }
    if (c != EOF) std::ungetc(c, stdin);
    buf[n] = '\0';
}

}  // namespace

// Clamps v into the 32-bit range.
int saturate_int(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The next word of the input (a word given back comes first); false at end of input.
bool read_word(char* buf) {
    if (has_pending_word) {
        has_pending_word = false;
        std::memcpy(buf, pending_word, INPUT_BUFFER_SIZE);
        return true;
    }
    if (skip_space() == EOF) return false;
    read_run(buf);
    return true;
}

// A decimal integer after white space, saturated; false when none follows.
bool read_int(int& value) {
    if (skip_space() == EOF) return false;
    int c = std::getchar();
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::getchar();
    }
    if (c < '0' || c > '9') {
        if (c != EOF) std::ungetc(c, stdin);
        return false;
    }
    long long v = 0;
    while (c >= '0' && c <= '9') {
        if (v <= INT_MAX) v = v * 10 + (c - '0');
        c = std::getchar();
    }
    if (c != EOF) std::ungetc(c, stdin);
    value = saturate_int(negative ? -v : v);
    return true;
}

// The rest of the line after white space (line ends included), cut to 255 characters.
void read_rest_of_line(char* buf) {
    int n = 0;
    skip_space();
    int c = std::getchar();
    while (c != EOF && c != '\n') {
        if (n < MAX_TEXT) buf[n++] = static_cast<char>(c);
        c = std::getchar();
    }
    while (n > 0 && buf[n - 1] == '\r') --n;
    buf[n] = '\0';
}

// The next word if it stands on the current line.
bool read_word_on_line(char* buf) {
    int c = std::getchar();
    while (c != EOF && is_line_blank(c)) c = std::getchar();
    if (c != EOF) std::ungetc(c, stdin);
    if (c == EOF || c == '\n') return false;
    read_run(buf);
    return true;
}

// One line, cut to 255 characters (its line end kept when it fits); false at end of input.
// Read character by character, so that a NUL byte inside the line cannot hide where it ends.
bool read_line(char* buf) {
    int c = std::getchar();
    if (c == EOF) return false;
    int n = 0;
    for (; c != EOF; c = std::getchar()) {
        if (n < MAX_TEXT) buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buf[n] = '\0';
    return true;
}

// A line of any length up to the buffer, its line end dropped; false at end of input.
bool read_long_line(char* buf, int size) {
    int c = std::getchar();
    if (c == EOF) return false;
    int n = 0;
    for (; c != EOF && c != '\n'; c = std::getchar())
        if (n < size - 1) buf[n++] = static_cast<char>(c);
    while (n > 0 && buf[n - 1] == '\r') --n;
    buf[n] = '\0';
    return true;
}

// Polls the descriptor of standard input without waiting.
bool input_waiting() {
    const int fd = fileno(stdin);
    if (fd < 0) return true;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

// Drops any word given back.
void reset_input() { has_pending_word = false; }

// Returns a word to the input, to be read again.
void give_back_word(const char* word) {
    std::strncpy(pending_word, word, MAX_TEXT);
    pending_word[MAX_TEXT] = '\0';
    has_pending_word = true;
}

// A decimal integer at p after white space, saturated; false when there are no digits.
bool parse_int(const char*& p, int& value) {
    while (is_space(static_cast<unsigned char>(*p))) ++p;
    const char* q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') {
        negative = *q == '-';
        ++q;
    }
    if (*q < '0' || *q > '9') return false;
    long long v = 0;
    while (*q >= '0' && *q <= '9') {
        if (v <= INT_MAX) v = v * 10 + (*q - '0');
        ++q;
    }
    p = q;
    value = saturate_int(negative ? -v : v);
    return true;
}
