// The option lines, value checks and defaults of the UCI mode's option table.
#include "front/uci_options.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>

#include "front/input.h"

namespace {

// Turns option rows into text and text back into option values, switching on the row's type. The
// formatting functions build their result piece by piece through append, which carries the length
// from call to call and cuts the text at the buffer's size. Reading and resetting write through
// the row's pointers, or the caller's variable, and leave the row itself alone. The type names are
// indexed by option_type, so they must keep the order of that enum.
constexpr const char* TYPE_NAMES[] = {"check", "spin", "combo", "button", "string"};

// Whether two words are the same, letter case aside.
bool same_name(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Appends formatted text at out[n..size); the length written so far.
__attribute__((format(printf, 4, 5))) size_t append(char* out, size_t size, size_t n, const char* format, ...) {
    // vsnprintf returns the length the whole text would have had, so n can pass size. With size 10
    // and n 8, a piece of five characters writes one and returns 13; the next call stops here,
    // where size - n would otherwise wrap to a huge number.
    if (n >= size) return n;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(out + n, size - n, format, args);
    va_end(args);
    return written < 0 ? n : n + static_cast<size_t>(written);
}

}  // namespace

void format_value(const uci_option& o, int value, char* out, size_t size) {
    out[0] = '\0';
    switch (o.type) {
        case option_type::check:
            append(out, size, 0, "%s", value != 0 ? "true" : "false");
            return;
        case option_type::combo:
            // The index is not checked, so the value must come from read_option_value or be the
            // row's default.
            append(out, size, 0, "%s", o.choices[static_cast<size_t>(value)]);
            return;
        case option_type::spin:
            append(out, size, 0, "%d", value);
            return;
        case option_type::button:
            return;
        case option_type::string:
            append(out, size, 0, "%s", o.default_text);
            return;
    }
}

// "option name N type T", then the default and the range or the choices.
void format_option_line(const uci_option& o, char* out, size_t size) {
    out[0] = '\0';
    size_t n = append(out, size, 0, "option name %s type %s", o.name, TYPE_NAMES[static_cast<int>(o.type)]);
    if (o.type == option_type::button) return;
    char value[64];
    format_value(o, o.default_value, value, sizeof value);
    n = append(out, size, n, " default %s", value);
    if (o.type == option_type::spin) n = append(out, size, n, " min %d max %d", o.min, o.max);
    if (o.type == option_type::combo)
        for (const char* choice : o.choices) n = append(out, size, n, " var %s", choice);
}

// "true or false", "a number from A to B", "x, y or z", "no value".
void format_accepted_values(const uci_option& o, char* out, size_t size) {
    out[0] = '\0';
    switch (o.type) {
        case option_type::check:
            append(out, size, 0, "true or false");
            return;
        case option_type::spin:
            append(out, size, 0, "a number from %d to %d", o.min, o.max);
            return;
        case option_type::combo: {
            size_t n = 0;
            for (size_t i = 0; i < o.choices.size(); ++i) {
                // The test for the first choice comes before the one for the last, so a single
                // choice gets no " or ". Three choices get "", ", " and " or " in turn.
                const char* joint = i == 0 ? "" : i + 1 == o.choices.size() ? " or " : ", ";
                n = append(out, size, n, "%s%s", joint, o.choices[i]);
            }
            return;
        }
        case option_type::button:
            append(out, size, 0, "no value");
            return;
        case option_type::string:
            append(out, size, 0, "a text");
            return;
    }
}

const uci_option* find_option(std::span<const uci_option> options, const char* name) {
    for (const uci_option& o : options)
        if (same_name(o.name, name)) return &o;
    return nullptr;
}

bool read_option_value(const uci_option& o, const char* text, int& value) {
    switch (o.type) {
        case option_type::check:
            if (same_name(text, "true") || same_name(text, "false")) {
                value = same_name(text, "true") ? 1 : 0;
                return true;
            }
            return false;
        case option_type::spin: {
            const char* p = text;
            int number = 0;
            // Text left over after the number refuses the value, so "12x" is not taken as 12; both
            // bounds are themselves accepted. The caller's value is written only after all the
            // tests pass.
            if (!parse_int(p, number) || *p != '\0' || number < o.min || number > o.max) return false;
            value = number;
            return true;
        }
        case option_type::combo:
            for (size_t i = 0; i < o.choices.size(); ++i) {
                if (!same_name(text, o.choices[i])) continue;
                // The index is what gets stored, so reordering a row's choices changes what a
                // stored number means.
                value = static_cast<int>(i);
                return true;
            }
            return false;
        case option_type::button:
        case option_type::string:
            return true;
    }
    return false;
}

// Since no action runs, state derived from an option still reflects the old value afterwards;
// restore_network_options, for one, brings the network and the worker's evaluation back into line.
// Buttons have neither pointer and are passed over.
void reset_options(std::span<const uci_option> options) {
    for (const uci_option& o : options)
        if (o.value != nullptr) *o.value = o.default_value;
        else if (o.text != nullptr) *o.text = o.default_text;
}
