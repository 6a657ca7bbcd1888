// UTF-8 checking for the text a protocol line echoes.
#include "front/protocol_text.h"

#include <cstring>

namespace {

constexpr char REPLACEMENT = '?';
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char DELETE = 0x7f;

// The range of bytes allowed after a lead byte, and the number of bytes its character takes.
struct utf8_lead {
    unsigned char first, last;  // the lead bytes this rule covers
    unsigned char second_low, second_high;  // the allowed second byte (no overlong forms, no surrogates)
    int length;
};

constexpr utf8_lead UTF8_LEADS[] = {
    {0xc2, 0xdf, 0x80, 0xbf, 2}, {0xe0, 0xe0, 0xa0, 0xbf, 3}, {0xe1, 0xec, 0x80, 0xbf, 3},
    {0xed, 0xed, 0x80, 0x9f, 3}, {0xee, 0xef, 0x80, 0xbf, 3}, {0xf0, 0xf0, 0x90, 0xbf, 4},
    {0xf1, 0xf3, 0x80, 0xbf, 4}, {0xf4, 0xf4, 0x80, 0x8f, 4},
};

// Whether b continues a UTF-8 character.
bool is_continuation(unsigned char b) { return b >= 0x80 && b <= 0xbf; }

// The length of the well-formed non-ASCII character at p, or 0 when the bytes there form none.
int utf8_character_length(const unsigned char* p) {
    for (const utf8_lead& lead : UTF8_LEADS) {
        if (p[0] < lead.first || p[0] > lead.last) continue;
        if (p[1] < lead.second_low || p[1] > lead.second_high) return 0;
        for (int i = 2; i < lead.length; ++i)
            if (!is_continuation(p[i])) return 0;
        return lead.length;
    }
    return 0;
}

}  // namespace

// Printable ASCII and whole UTF-8 characters pass; every other byte becomes '?'.
void copy_printable(const char* text, char* out, size_t size) {
    if (size == 0) return;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t n = 0;
    while (*p != '\0') {
        int length = 1;
        if (*p >= FIRST_PRINTABLE && *p < DELETE) {
            if (n + 1 >= size) break;
            out[n++] = static_cast<char>(*p);
        } else if (*p > DELETE && (length = utf8_character_length(p)) > 0) {
            if (n + static_cast<size_t>(length) >= size) break;
            std::memcpy(out + n, p, static_cast<size_t>(length));
            n += static_cast<size_t>(length);
        } else {
            length = 1;
            if (n + 1 >= size) break;
            out[n++] = REPLACEMENT;
        }
        p += length;
    }
    out[n] = '\0';
}
