// Character classes shared by every reader of typed text.
#pragma once

// Whether c is white space: blank, tab, line end, carriage return, vertical tab or form feed.
constexpr bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Whether c is white space within a line: any white space but the line end.
constexpr bool is_line_blank(int c) { return c != '\n' && is_space(c); }

// The lower-case letter of an upper-case ASCII letter; any other character unchanged.
constexpr char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
