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

// The line being read in the protocol modes (its bytes so far), and whether the input has ended.
char partial_line[LONG_LINE_SIZE];
int partial_length = 0;
bool input_ended = false;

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

namespace {

// Polls the descriptor of standard input without waiting. A stream without a descriptor (in
// memory) never blocks.
bool byte_waiting() {
    const int fd = fileno(stdin);
    if (fd < 0) return true;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

// Gives the line kept so far into buf, its carriage return before the line end dropped, and starts a new one.
void hand_over_line(char* buf) {
    int n = partial_length;
    while (n > 0 && partial_line[n - 1] == '\r') --n;
    std::memcpy(buf, partial_line, static_cast<size_t>(n));
    buf[n] = '\0';
    partial_length = 0;
}

// Adds one byte read to the line kept; whether it ended the line. Bytes beyond the longest line are dropped.
bool keep_byte(int c) {
    if (c == '\n') return true;
    if (partial_length < LONG_LINE_SIZE - 1) partial_line[partial_length++] = static_cast<char>(c);
    return false;
}

// At the end of input: the last line if one was begun without its line end.
bool last_line(char* buf) {
    input_ended = true;
    if (partial_length == 0) return false;
    hand_over_line(buf);
    return true;
}

}  // namespace

// A whole line if it is there; what came of an unfinished one waits for the next read.
waiting_line take_waiting_line(char* buf) {
    if (input_ended) return last_line(buf) ? waiting_line::taken : waiting_line::ended;
    while (byte_waiting()) {
        const int c = std::getchar();
        if (c == EOF) return last_line(buf) ? waiting_line::taken : waiting_line::ended;
        if (keep_byte(c)) {
            hand_over_line(buf);
            return waiting_line::taken;
        }
    }
    return waiting_line::not_yet;
}

// A whole line, waited for; false at end of input.
bool read_whole_line(char* buf) {
    if (input_ended) return last_line(buf);
    for (;;) {
        const int c = std::getchar();
        if (c == EOF) return last_line(buf);
        if (keep_byte(c)) {
            hand_over_line(buf);
            return true;
        }
    }
}

// Drops any word given back and any line begun; the input is open again.
void reset_input() {
    has_pending_word = false;
    partial_length = 0;
    input_ended = false;
}

// Returns a word to the input, to be read again.
void give_back_word(const char* word) {
    std::strncpy(pending_word, word, MAX_TEXT);
    pending_word[MAX_TEXT] = '\0';
    has_pending_word = true;
}

// A decimal integer at p after white space, saturated to 64 bits; false when there are no digits.
bool parse_int64(const char*& p, long long& value) {
    while (is_space(static_cast<unsigned char>(*p))) ++p;
    const char* q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') {
        negative = *q == '-';
        ++q;
    }
    if (*q < '0' || *q > '9') return false;
    constexpr long long LIMIT = LLONG_MAX / 10;
    long long v = 0;
    bool saturated = false;
    for (; *q >= '0' && *q <= '9'; ++q) {
        if (v > LIMIT || (v == LIMIT && *q - '0' > LLONG_MAX % 10)) saturated = true;
        if (!saturated) v = v * 10 + (*q - '0');
    }
    p = q;
    if (saturated) v = LLONG_MAX;
    value = negative ? -v : v;
    return true;
}

// A decimal integer at p after white space, saturated to 32 bits; false when there are no digits.
bool parse_int(const char*& p, int& value) {
    long long v = 0;
    if (!parse_int64(p, v)) return false;
    value = saturate_int(v);
    return true;
}
