// The UCI mode's options as one table: each row says how the option is announced, which values it
// takes, where its value lives and what a change does. The handshake's option lines, "setoption",
// the reset to the defaults and the "help" listing (from which the README's list is made) all read
// the table.
#pragma once

#include <cstddef>
#include <span>
#include <string>

enum class option_type { check, spin, combo, button, string };

struct uci_option {
    const char* name;
    option_type type;
    int* value;                  // 0/1, the number, or the index of the choice; nullptr for a button
    int default_value;
    int min;                     // spin only
    int max;
    std::span<const char* const> choices;  // combo only
    void (*changed)();           // after a new value is set or the button pressed; nullptr: nothing more
    const char* help;            // what the option does, for the "help" listing
    std::string* text = nullptr;           // string only: where its text lives
    const char* default_text = nullptr;    // string only
};

// The "option name ..." line of a row.
void format_option_line(const uci_option& o, char* out, size_t size);
// The text of a value of a row: "true", "128", "gothic"; empty for a button; a string's default.
void format_value(const uci_option& o, int value, char* out, size_t size);
// The accepted values of a row in words ("true or false", "a number from 1 to 64", ...).
void format_accepted_values(const uci_option& o, char* out, size_t size);
// The row named `name`, letter case aside; nullptr when there is none.
const uci_option* find_option(std::span<const uci_option> options, const char* name);
// Reads `text` as a value of the row: true or false, a number in the range, or one of the choices,
// letter case aside. False when it is none of them.
bool read_option_value(const uci_option& o, const char* text, int& value);
// Every value and text back to its default, without running the rows' actions.
void reset_options(std::span<const uci_option> options);
