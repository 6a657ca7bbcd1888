// Where the opening book files are looked for: the working directory, then one book folder.
#pragma once

#include <cstdio>

// Opens one file for reading, or gives null.
using book_file_opener = std::FILE* (*)(const char* path);

// Names the book folder that is searched in place of the installed data folder.
constexpr const char* BOOK_DIR_VARIABLE = "KELDRA_BOOK_DIR";

// The folder searched after the working directory: $KELDRA_BOOK_DIR when set and not empty,
// else the data folder fixed at build time.
const char* book_folder();

// Opens the book file `name` with `open` from the working directory, or else from book_folder();
// null when neither place has it. No other place is ever tried.
std::FILE* open_book_file(const char* name, book_file_opener open);
