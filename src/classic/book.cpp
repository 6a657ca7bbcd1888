// Opening book reader: matches the game so far against the lines of the side's book file, read
// from the file at every query (console and xboard) or from a copy held in memory (UCI).
#include "classic/book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "classic/book_files.h"
#include "rules/game_position.h"
#include "rules/notation.h"
#include "rules/position.h"

std::FILE* book_file = nullptr;
int book_side = NO_BOOK_SIDE;

namespace {

constexpr const char* BOOK_FILE_NAMES[2] = {"book_ambrel_white.txt", "book_ambrel_black.txt"};
constexpr const char* BOOK_SWITCH_MESSAGES[2] = {"Switching to openingbook 'ambrel_white.txt'...\n",
                                                 "Switching to openingbook 'ambrel_black.txt'...\n"};
constexpr int BOOK_TEXT_SIZE = 256;
// A book line read from a file keeps at most this many characters; the rest of it is skipped.
constexpr size_t BOOK_LINE_LIMIT = BOOK_TEXT_SIZE - 1;
// A move in coordinates: from and to square, and a promotion letter.
constexpr size_t PLAIN_MOVE_LENGTH = 4;
constexpr size_t PROMOTION_MOVE_LENGTH = 5;
constexpr char MOVE_SEPARATOR = ' ';

// Linear congruential generator yielding 0..32767.
constexpr unsigned long START_SEED = 1;
unsigned long random_state = START_SEED;
// Next value of the book's generator.
int book_lcg() {
    random_state = random_state * 1103515245UL + 12345UL;
    return static_cast<int>((random_state / 65536UL) % (BOOK_RANDOM_MAX + 1UL));
}

struct book_candidate {
    move m;
    int count;
};

// What one query gathers: the distinct moves in order of first appearance, and their total count.
struct candidate_table {
    book_candidate entries[BOOK_MAX_CANDIDATES];
    int distinct = 0;
    int total = 0;
};

// The game so far as the book writes it: each move followed by one space.
struct game_text {
    char text[BOOK_TEXT_SIZE];
    size_t length;
};

// A book read into memory by the UCI mode, and what reading it gave.
struct memory_book {
    bool read = false;
    held_book state = held_book::missing;
    std::vector<char> text;
};
memory_book memory_books[2];

// Opens `name` for reading when it is a regular file. The open never blocks (a FIFO or a device
// would wait for a writer), and anything but a regular file is closed again at once.
std::FILE* open_regular_file(const char* name) {
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "r");
    if (f == nullptr) close(fd);
    return f;
}

// The game's moves as text, each followed by one space.
void build_game_text(game_text& g) {
    size_t n = 0;
    g.text[0] = '\0';
    for (int i = 0; i < game_ply; ++i) {
        const char* m = move_to_text(game_history[i].m);
        const size_t len = std::strlen(m);
        if (n + len + 1 >= sizeof g.text) break;
        std::memcpy(g.text + n, m, len);
        n += len;
        g.text[n++] = ' ';
        g.text[n] = '\0';
    }
    g.length = n;
}

// Adds one occurrence of m to the candidates; returns false when the table is full.
bool count_candidate(candidate_table& t, move m) {
    for (int i = 0; i < t.distinct; ++i) {
        if (t.entries[i].m == m) {
            ++t.entries[i].count;
            return true;
        }
    }
    if (t.distinct >= BOOK_MAX_CANDIDATES) return false;
    t.entries[t.distinct++] = {m, 1};
    return true;
}

// The generated move that the word names, when the word is exactly a move of this position: four
// characters, or five for a promotion with its letter; NULL_MOVE otherwise.
move move_of_word(const char* word, size_t length) {
    if (length != PLAIN_MOVE_LENGTH && length != PROMOTION_MOVE_LENGTH) return NULL_MOVE;
    char text[PROMOTION_MOVE_LENGTH + 1];
    std::memcpy(text, word, length);
    text[length] = '\0';
    const int index = parse_coord_move(game_position, text);
    if (index < 0) return NULL_MOVE;
    const move m = move_stack[index].m;
    const bool promotes = (move_bits(m) & MOVE_PROMOTE) != 0;
    return promotes == (length == PROMOTION_MOVE_LENGTH) ? m : NULL_MOVE;
}

// Counts the continuation of one book line, held NUL-terminated in line[0..length) without its line
// end, when the line begins with the whole game and goes on with a move of the position that a
// blank or the line's end follows. A NUL byte ends what a line says; a line cut short has no end.
void count_line(const char* line, size_t length, bool cut, const game_text& g, candidate_table& t) {
    size_t said = std::strlen(line);
    bool ends_here = !cut && said == length;
    if (ends_here && said > 0 && line[said - 1] == '\r') --said;  // the line ended in CR-LF
    if (!book_line_matches(g.text, line) || said < g.length) return;
    const char* word = line + g.length;
    const size_t rest = said - g.length;
    const char* blank = static_cast<const char*>(std::memchr(word, MOVE_SEPARATOR, rest));
    if (blank == nullptr && !ends_here) return;
    const move m = move_of_word(word, blank != nullptr ? static_cast<size_t>(blank - word) : rest);
    if (m != NULL_MOVE && count_candidate(t, m)) ++t.total;
}

// A book line of at most BOOK_LINE_LIMIT characters, NUL-terminated, and whether more was cut off.
struct book_line {
    char text[BOOK_TEXT_SIZE];
    size_t length = 0;
    bool cut = false;
    // Adds one character of the line.
    void add(char c) {
        if (length < BOOK_LINE_LIMIT)
            text[length++] = c;
        else
            cut = true;
    }
};

// Reads one line of a book file without its line end; the rest of a line longer than the limit is
// skipped, never read as a line of its own. False at the file's end.
bool read_book_line(std::FILE* f, book_line& line) {
    int c = std::getc(f);
    if (c == EOF) return false;
    line.length = 0;
    line.cut = false;
    for (; c != EOF && c != '\n'; c = std::getc(f)) line.add(static_cast<char>(c));
    line.text[line.length] = '\0';
    return true;
}

// The candidates of every line of a book file, read from its start.
void count_file_lines(std::FILE* f, const game_text& g, candidate_table& t) {
    std::rewind(f);
    book_line line;
    while (read_book_line(f, line)) count_line(line.text, line.length, line.cut, g, t);
}

// The candidates of every line of a book held in memory, each taken as a file line would be.
void count_memory_lines(const std::vector<char>& text, const game_text& g, candidate_table& t) {
    const char* p = text.data();
    const char* end = p + text.size();
    book_line line;
    while (p < end) {
        const char* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* line_end = newline != nullptr ? newline : end;
        const size_t whole = static_cast<size_t>(line_end - p);
        line.length = whole < BOOK_LINE_LIMIT ? whole : BOOK_LINE_LIMIT;
        line.cut = whole > BOOK_LINE_LIMIT;
        std::memcpy(line.text, p, line.length);
        line.text[line.length] = '\0';
        count_line(line.text, line.length, line.cut, g, t);
        p = line_end + 1;
    }
}

// One candidate at random, weighted by its count; NO_BOOK_MOVE when there is none.
int choose_candidate(const candidate_table& t) {
    if (t.distinct == 0) return NO_BOOK_MOVE;
    int r = book_random() % t.total;
    for (int i = 0; i < t.distinct; ++i) {
        r -= t.entries[i].count;
        if (r < 0) return t.entries[i].m;
    }
    return t.entries[t.distinct - 1].m;
}

// Whether the book may answer at all: early in a game that began at the start position (the books
// hold lines from there only).
bool book_applies_to_game() { return game_ply <= BOOK_MAX_PLY && game_began_at_start; }

// Reads a whole book file into text; false when it holds more than the limit.
bool read_within_limit(std::FILE* f, std::vector<char>& text) {
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || st.st_size > BOOK_MEMORY_LIMIT_BYTES) return false;
    text.resize(static_cast<size_t>(st.st_size));
    size_t n = std::fread(text.data(), 1, text.size(), f);
    // The file may have grown since: one byte more than the limit is enough to tell.
    char probe;
    while (n == text.size() && std::fread(&probe, 1, 1, f) == 1) {
        if (static_cast<long long>(text.size()) >= BOOK_MEMORY_LIMIT_BYTES) return false;
        text.push_back(probe);
        ++n;
    }
    text.resize(n);
    return true;
}

}  // namespace

int (*book_random)() = book_lcg;

void book_seed(unsigned seed) { random_state = seed; }

const char* book_file_name(int c) { return BOOK_FILE_NAMES[c]; }

// Seeds the generator and opens the book file of the side to move.
void book_open() {
    // A file still open (the benchmark reopens after a query may have switched books) is closed
    // first, so that no handle is ever lost.
    book_close();
    book_seed(static_cast<unsigned>(std::time(nullptr)));
    book_file = open_book_file(BOOK_FILE_NAMES[side], open_regular_file);
    if (book_file != nullptr) {
        book_side = side;
    } else {
        book_side = NO_BOOK_SIDE;
        std::printf("Warning: Opening book missing\n");
    }
}

// Closes the book and forgets its side and the books held in memory; the generator back to its
// start-up seed and source.
void reset_book_state() {
    book_close();
    book_side = NO_BOOK_SIDE;
    random_state = START_SEED;
    book_random = book_lcg;
    for (memory_book& b : memory_books) b = memory_book{};
}

// Closes the open book file, if any.
void book_close() {
    if (book_file != nullptr) std::fclose(book_file);
    book_file = nullptr;
}

// Whether `line` begins with all of `game_text`.
int book_line_matches(const char* game_text, const char* line) {
    for (; *game_text != '\0'; ++game_text, ++line)
        if (*line != *game_text) return 0;
    return 1;
}

// A book move for the current game, chosen at random weighted by the lines continuing with it; NO_BOOK_MOVE if none.
int book_pick_move() {
    if (game_ply > BOOK_MAX_PLY) return NO_BOOK_MOVE;
    if (side != book_side) {
        std::printf("%s", BOOK_SWITCH_MESSAGES[side]);
        book_close();
        book_open();
    }
    if (book_file == nullptr || !book_applies_to_game()) return NO_BOOK_MOVE;
    game_text g;
    build_game_text(g);
    candidate_table t;
    count_file_lines(book_file, g, t);
    return choose_candidate(t);
}

// The file read whole once, if it is there and within the limit; the generator seeded as at an open.
held_book hold_book(int c) {
    memory_book& b = memory_books[c];
    if (b.read) return b.state;
    b.read = true;
    book_seed(static_cast<unsigned>(std::time(nullptr)));
    std::FILE* f = open_book_file(BOOK_FILE_NAMES[c], open_regular_file);
    if (f == nullptr) {
        b.state = held_book::missing;
        return b.state;
    }
    b.state = read_within_limit(f, b.text) ? held_book::held : held_book::too_large;
    if (b.state != held_book::held) b.text = std::vector<char>{};
    std::fclose(f);
    return b.state;
}

// A book move from memory for the current game; NO_BOOK_MOVE if none.
int book_pick_held_move() {
    if (!book_applies_to_game() || hold_book(side) != held_book::held) return NO_BOOK_MOVE;
    game_text g;
    build_game_text(g);
    candidate_table t;
    count_memory_lines(memory_books[side].text, g, t);
    return choose_candidate(t);
}
