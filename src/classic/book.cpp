// Opening book reader: matches the game so far against the lines of the side's book file.
#include "classic/book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "classic/book_files.h"
#include "rules/notation.h"
#include "rules/position.h"

std::FILE* book_file = nullptr;
int book_side = NO_BOOK_SIDE;

namespace {

constexpr const char* BOOK_FILE_NAMES[2] = {"book_ambrel_white.txt", "book_ambrel_black.txt"};
constexpr const char* BOOK_SWITCH_MESSAGES[2] = {"Switching to openingbook 'ambrel_white.txt'...\n",
                                                 "Switching to openingbook 'ambrel_black.txt'...\n"};
constexpr int BOOK_TEXT_SIZE = 256;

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
void build_game_text(char* text, int size) {
    int n = 0;
    text[0] = '\0';
    for (int i = 0; i < game_ply; ++i) {
        const char* m = move_to_text(game_history[i].m);
        const int len = static_cast<int>(std::strlen(m));
        if (n + len + 1 >= size) break;
        std::memcpy(text + n, m, len);
        n += len;
        text[n++] = ' ';
        text[n] = '\0';
    }
}

// Adds one occurrence of m to the candidates; returns false when the table is full.
bool count_candidate(book_candidate* candidates, int& distinct, move m) {
    for (int i = 0; i < distinct; ++i) {
        if (candidates[i].m == m) {
            ++candidates[i].count;
            return true;
        }
    }
    if (distinct >= BOOK_MAX_CANDIDATES) return false;
    candidates[distinct++] = {m, 1};
    return true;
}

}  // namespace

int (*book_random)() = book_lcg;

void book_seed(unsigned seed) { random_state = seed; }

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

// Closes the book and forgets its side; the generator back to its start-up seed and source.
void reset_book_state() {
    book_close();
    book_side = NO_BOOK_SIDE;
    random_state = START_SEED;
    book_random = book_lcg;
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
    // The books hold lines from the start position: a game set up elsewhere has no book moves.
    if (book_file == nullptr || !game_began_at_start) return NO_BOOK_MOVE;

    char game_text[BOOK_TEXT_SIZE];
    build_game_text(game_text, BOOK_TEXT_SIZE);
    const int prefix = static_cast<int>(std::strlen(game_text));
    std::rewind(book_file);

    book_candidate candidates[BOOK_MAX_CANDIDATES];
    int distinct = 0;
    int total = 0;
    char line[BOOK_TEXT_SIZE];
    while (std::fgets(line, BOOK_TEXT_SIZE, book_file) != nullptr) {
        if (!book_line_matches(game_text, line)) continue;
        const int index = parse_coord_move(line + prefix);
        if (index < 0) continue;
        if (count_candidate(candidates, distinct, move_stack[index].m)) ++total;
    }
    if (distinct == 0) return NO_BOOK_MOVE;

    int r = book_random() % total;
    for (int i = 0; i < distinct; ++i) {
        r -= candidates[i].count;
        if (r < 0) return candidates[i].m;
    }
    return candidates[distinct - 1].m;
}
