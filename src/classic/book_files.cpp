// Book file lookup: the plain name first, so a book in the working directory always wins, then the
// same name in the book folder (the override variable, or the folder the books are installed in).
#include "classic/book_files.h"

#include <cstdlib>
#include <string>

#ifndef KELDRA_DATA_DIR
#error "KELDRA_DATA_DIR must name the folder the opening books are installed in"
#endif

namespace {

constexpr const char* INSTALLED_BOOK_FOLDER = KELDRA_DATA_DIR;
// Names a book folder that replaces the installed one; empty counts as not set.
constexpr const char* BOOK_DIR_VARIABLE = "KELDRA_BOOK_DIR";

// The override folder when one is named, else the installed data folder.
const char* book_folder() {
    const char* chosen = std::getenv(BOOK_DIR_VARIABLE);
    return chosen != nullptr && *chosen != '\0' ? chosen : INSTALLED_BOOK_FOLDER;
}

}  // namespace

// The working directory's file, else the book folder's.
std::FILE* open_book_file(const char* name, book_file_opener open) {
    if (std::FILE* in_working_directory = open(name)) return in_working_directory;
    const std::string in_book_folder = std::string(book_folder()) + '/' + name;
    return open(in_book_folder.c_str());
}
