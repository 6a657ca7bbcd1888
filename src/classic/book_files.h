// Where the opening book files are looked for: the working directory, then one book folder
// ($KELDRA_BOOK_DIR when it is set and not empty, else the data folder fixed at build time).
#pragma once

#include <cstdio>

// Opens one file for reading, or gives null.
using book_file_opener = std::FILE* (*)(const char* path);

// Opens the book file `name` with `open` from the working directory, or else from the book folder;
// null when neither has it. No other place is ever tried.
std::FILE* open_book_file(const char* name, book_file_opener open);
