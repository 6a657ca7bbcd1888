// Reading the console's words, numbers and line arguments from standard input.
#pragma once

#include <string_view>

constexpr int INPUT_BUFFER_SIZE = 256;  // 255 characters and the terminator

// Reads the next word into buf (cut to 255 characters, the rest of the word skipped).
// Returns false at end of input.
bool read_word(char* buf);

// Reads a decimal integer after any white space, saturated to 32 bits. Returns false when
// no digits follow; the characters that are no number stay in the input.
bool read_int(int& value);

// Skips white space (line ends included) and reads up to the next line end, cut to 255 characters.
void read_rest_of_line(char* buf);

// Reads the next word into buf if one follows on the current line; false otherwise.
bool read_word_on_line(char* buf);

// Reads one line of at most 255 characters, its line end included, into buf; the rest of a longer
// line is skipped, so that its tail is never taken for a line of its own. Returns false at end of input.
bool read_line(char* buf);

// Reads one line of at most size - 1 characters into buf, without its line end (and a carriage
// return before it); the rest of a longer line is skipped. Returns false at end of input.
bool read_long_line(char* buf, int size);

// Whether reading standard input would not block now: a line (or the end of input) is waiting. A
// stream without a descriptor (in memory) never blocks.
bool input_waiting();

// Forgets a word given back, so that reading starts afresh (a new session on a new input).
void reset_input();

// Makes `word` the result of the next read_word, as if it had not been read.
void give_back_word(const char* word);

// Parses an optional sign and digits at p, after leading white space; saturates to 32 bits.
// Returns false when there are no digits. p is advanced past what was read.
bool parse_int(const char*& p, int& value);

// Clamps a 64-bit value into the 32-bit range.
int saturate_int(long long v);
