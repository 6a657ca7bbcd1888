// The words of a UCI command line: split in place, compared letter case aside, read as numbers and
// joined again.
#pragma once

#include <cstddef>

namespace uci_mode {

// Splits text into blank-separated words in place; returns their number.
int split_words(char* text, char** words, int max_words);
// Whether a line holds nothing but blanks.
bool is_blank_line(const char* text);
// Whether the first word of a line is `word`, compared whole.
bool first_word_is(const char* text, const char* word);
// Whether two words are the same, letter case aside.
bool same_name(const char* a, const char* b);
// Reads a number word, saturated; false when it is none.
bool read_number(const char* word, int& value);
// The same in 64 bits.
bool read_number(const char* word, long long& value);
// Joins words[from..to) with single blanks into out.
void join_words(char** words, int from, int to, char* out, size_t size);

}  // namespace uci_mode
