// Opening book: line matching, weighted choice, the ply limit, switching and bad files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "classic/book.h"
#include "classic/search.h"
#include "classic/search_lines.h"
#include "classic/think.h"
#include "classic/time_control.h"
#include "engine_setup.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/notation.h"

namespace fs = std::filesystem;

namespace {

// A random source the test controls: yields 0, 1, 2, ... in turn.
int counter_value = 0;
int counting_random() { return counter_value++ % (BOOK_RANDOM_MAX + 1); }

// Runs each test in an empty folder of its own, with the start position and a controlled random source.
class Book : public ::testing::Test {
   protected:
    void SetUp() override {
        old_dir = fs::current_path();
        dir = fs::temp_directory_path() / ("keldra-book-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        set_position(START_FEN);
        counter_value = 0;
        book_random = counting_random;
    }
    void TearDown() override {
        fs::current_path(old_dir);
        fs::remove_all(dir);
        restart_engine();
    }
    void write_book(const char* name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
    std::string open_books() {
        return capture_output([] { book_open(); });
    }
    // Picks `n` times and counts the moves chosen, as text ("none" for no move).
    std::map<std::string, int> pick_counts(int n) {
        std::map<std::string, int> counts;
        for (int i = 0; i < n; ++i) {
            int m = -1;
            capture_output([&] { m = book_pick_move(); });
            ++counts[m == -1 ? "none" : move_to_text(m)];
        }
        return counts;
    }
    fs::path old_dir, dir;
};

}  // namespace

TEST(BookLines, PrefixMatchIsExact) {
    EXPECT_EQ(book_line_matches("", "e2e4 e7e5 "), 1);
    EXPECT_EQ(book_line_matches("e2e4 ", "e2e4 e7e5 "), 1);
    EXPECT_EQ(book_line_matches("e2e4 e7e5 ", "e2e4 "), 0);
    EXPECT_EQ(book_line_matches("e7e8q ", "e7e8Q d7d5 "), 0);
    EXPECT_EQ(book_line_matches("d2d4 ", "e2e4 e7e5 "), 0);
}

TEST_F(Book, ChoiceIsWeightedByTheLinesThatContinue) {
    write_book("book_ambrel_white.txt", "e2e4 e7e5 \nd2d4 d7d5 \ne2e4 c7c5 \n");
    EXPECT_EQ(open_books(), "");
    const auto counts = pick_counts(300);
    EXPECT_EQ(counts.at("e2e4"), 200);
    EXPECT_EQ(counts.at("d2d4"), 100);
    // The continuation is taken from the lines that match the game so far.
    ASSERT_EQ(play_text_move("e2e4"), 1);
    write_book("book_ambrel_black.txt", "e2e4 e7e5 \nd2d4 d7d5 \ne2e4 c7c5 \ne2e4 c7c5 \n");
    counter_value = 0;
    const auto replies = pick_counts(3);
    EXPECT_EQ(replies.at("e7e5"), 1);
    EXPECT_EQ(replies.at("c7c5"), 2);
}

TEST_F(Book, NothingAfterTwentySixHalfMoves) {
    const char* cycle[4] = {"b1c3", "b8c6", "c3b1", "c6b8"};
    std::string line;
    for (int i = 0; i < 40; ++i) line += std::string(cycle[i % 4]) + " ";
    write_book("book_ambrel_white.txt", line + "\n");
    write_book("book_ambrel_black.txt", line + "\n");
    open_books();
    for (int i = 0; i < 26; ++i) {
        int m = -1;
        capture_output([&] { m = book_pick_move(); });
        ASSERT_EQ(std::string(move_to_text(m)), cycle[i % 4]) << "at game_ply " << i;
        ASSERT_EQ(makemove(game_position, m), 1);
    }
    EXPECT_EQ(game_ply, 26);
    EXPECT_EQ(pick_counts(1).at("none"), 1);
}

TEST_F(Book, SwitchingBetweenTheTwoFilesAndMissingBooks) {
    write_book("book_ambrel_white.txt", "e2e4 e7e5 \n");
    open_books();
    EXPECT_EQ(book_side, LIGHT);
    ASSERT_EQ(play_text_move("d2d4"), 1);
    std::string text = capture_output([] { EXPECT_EQ(book_pick_move(), NO_BOOK_MOVE); });
    EXPECT_EQ(text, "Switching to openingbook 'ambrel_black.txt'...\nWarning: Opening book missing\n");
    EXPECT_EQ(book_side, NO_BOOK_SIDE);
    // A missing book is tried again at every query.
    text = capture_output([] { EXPECT_EQ(book_pick_move(), NO_BOOK_MOVE); });
    EXPECT_EQ(text, "Switching to openingbook 'ambrel_black.txt'...\nWarning: Opening book missing\n");
    takeback(game_position);
    text = capture_output([] { EXPECT_NE(book_pick_move(), NO_BOOK_MOVE); });
    EXPECT_EQ(text, "Switching to openingbook 'ambrel_white.txt'...\n");
    // Closed (as the benchmark does): the same side finds nothing and nothing is reopened.
    book_close();
    text = capture_output([] { EXPECT_EQ(book_pick_move(), NO_BOOK_MOVE); });
    EXPECT_EQ(text, "");
}

// Open file descriptors of this process.
int open_descriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// The benchmark's pattern: the book closed, a query for the other side switching books, then a
// reopen. Each reopen used to lose the switched-to file, so repeated benchmarks ran out of descriptors.
TEST_F(Book, ReopeningNeverLosesAFile) {
    write_book("book_ambrel_white.txt", "e2e4 e7e5 \n");
    write_book("book_ambrel_black.txt", "d2d4 d7d5 \n");
    open_books();
    const int before = open_descriptors();
    for (int i = 0; i < 5; ++i) {
        book_close();
        set_position("rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR b KQkq -");
        capture_output([] { book_pick_move(); });
        EXPECT_EQ(book_side, DARK);
        set_position(START_FEN);
        open_books();
        EXPECT_EQ(book_side, LIGHT);
    }
    EXPECT_EQ(open_descriptors(), before);
}

TEST_F(Book, BadLinesAreSkipped) {
    const std::string long_line = std::string(300, 'x') + "\n";
    write_book("book_ambrel_white.txt",
               "\n" + long_line + "garbage\n"
               "e2e5 e7e5 \n"     // not a move of the position
               "E2E4 \n"          // upper case
               "e2 \n"            // too short
               "k2k4 \n"          // no such squares
               "b1c3 b8c6 \r\n"   // CR-LF ends work
               "i1h3\r\n");
    open_books();
    const auto counts = pick_counts(20);
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts.at("b1c3"), 10);
    EXPECT_EQ(counts.at("i1h3"), 10);
}

// A line's rest beyond 255 characters is no line of its own, and a move counts only when a blank
// or the line end follows it; the books held in memory read every line the same way.
TEST_F(Book, OverlongLinesAndRunOnMovesGiveNoMove) {
    const std::string refused[] = {
        std::string(255, 'x') + "a2a3 \n",
        std::string(300, 'x') + "\na2a3",  // the next line is whole, after a skipped rest: this one counts
        "e2e4e5 \n",
        "e2e4q \n",
        "e2e4\te7e5\n",
    };
    const char* expected[] = {"none", "a2a3", "none", "none", "none"};
    for (size_t i = 0; i < std::size(refused); ++i) {
        reset_book_state();
        book_random = counting_random;
        write_book("book_ambrel_white.txt", refused[i]);
        open_books();
        EXPECT_EQ(pick_counts(1).begin()->first, expected[i]) << "file, case " << i;
        int held = NO_BOOK_MOVE;
        capture_output([&] { held = book_pick_held_move(); });
        EXPECT_EQ(held == NO_BOOK_MOVE ? std::string("none") : move_to_text(held), expected[i]) << "memory, case " << i;
    }
}

// The UCI mode's books: read once, so a file changed later changes nothing; a file beyond the limit
// is refused without being read.
TEST_F(Book, HeldBooksAreReadOnce) {
    write_book("book_ambrel_white.txt", "b1c3 \n");
    EXPECT_EQ(hold_book(LIGHT), held_book::held);
    write_book("book_ambrel_white.txt", "g1h3 \n");
    EXPECT_EQ(std::string(move_to_text(book_pick_held_move())), "b1c3");
    EXPECT_EQ(hold_book(DARK), held_book::missing);
    reset_book_state();
    fs::resize_file(dir / "book_ambrel_white.txt", BOOK_MEMORY_LIMIT_BYTES + 1);
    EXPECT_EQ(hold_book(LIGHT), held_book::too_large);
    EXPECT_EQ(book_pick_held_move(), NO_BOOK_MOVE);
}

TEST_F(Book, EmptyFileAndDirectoryGiveNoMove) {
    write_book("book_ambrel_white.txt", "");
    open_books();
    EXPECT_EQ(pick_counts(1).at("none"), 1);
    capture_output([] { book_close(); });
    fs::remove(dir / "book_ambrel_white.txt");
    fs::create_directory(dir / "book_ambrel_white.txt");
    EXPECT_EQ(open_books(), "Warning: Opening book missing\n");
    EXPECT_EQ(book_side, NO_BOOK_SIDE);
}

TEST_F(Book, AtMostFiftyCandidates) {
    // Two queens and two chancellors give far more than fifty moves; sixty distinct lines are offered.
    const char* fen = "5k4/10/10/10/10/2Q3C3/10/1C3K1Q2 w - -";
    set_position(fen);
    std::string text;
    int distinct = 0;
    const int first = move_top;
    generate_moves_unscored(game_position);
    for (int i = first; i < move_top && distinct < 60; ++i) {
        text += std::string(move_to_text(move_stack[i].m)) + " \n";
        ++distinct;
    }
    move_top = first;
    ASSERT_EQ(distinct, 60);
    write_book("book_ambrel_white.txt", text);
    open_books();
    game_began_at_start = true;  // the candidate table is tried on this crowded position's moves
    const auto counts = pick_counts(200);
    EXPECT_EQ(counts.size(), 50u);  // the first fifty candidates, each chosen four times
    for (const auto& [m, n] : counts) EXPECT_EQ(n, 4) << m;
}

TEST_F(Book, ThinkPlaysABookMoveSilently) {
    write_book("book_ambrel_white.txt", "g1f3 \n");
    open_books();
    search_output = &console_table_lines();
    clock_ms = 5400000;
    const std::string text = capture_output([] { think(); });
    EXPECT_EQ(text, "");
    EXPECT_EQ(std::string(move_to_text(pv[0][0])), "g1f3");
    EXPECT_EQ(clock_ms, 5400000);
}

// A FIFO named like a book would block a plain open until a writer came; it is no book file.
TEST_F(Book, AFifoIsAMissingBookAndNeverBlocks) {
    ASSERT_EQ(mkfifo((dir / "book_ambrel_white.txt").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir / "book_ambrel_black.txt").c_str(), 0600), 0);
    // A blocked open would hang the test: the child process ends it by alarm instead.
    EXPECT_EXIT(
        {
            alarm(5);
            const std::string at_open = open_books();
            ASSERT_EQ(play_text_move("e2e4"), 1);
            const std::string at_switch = capture_output([] { book_pick_move(); });
            std::exit(at_open == "Warning: Opening book missing\n" &&
                              at_switch == "Switching to openingbook 'ambrel_black.txt'...\nWarning: Opening book missing\n"
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A book line may hold a move that leaves the own king attacked; thinking never proposes it.
TEST_F(Book, ABookMoveIntoCheckIsNeverProposed) {
    write_book("book_ambrel_black.txt", "h2h4 g7g5 g1j4 a7a6 \n");
    for (const char* m : {"h2h4", "g7g5", "g1j4"}) ASSERT_EQ(play_text_move(m), 1);
    open_books();
    clock_ms = 0;
    depth_limit = 2;
    move_time_ms = UNLIMITED_MOVE_TIME_MS;
    capture_output([] { think(); });
    EXPECT_EQ(std::string(move_to_text(pv[0][0])), "h8g7");
}

// Every line of the shipped books is in the book format and plays legally through the engine's own parser.
TEST(ShippedBooks, EveryLineIsLegalFromTheStart) {
    for (const char* name : {"book_ambrel_white.txt", "book_ambrel_black.txt"}) {
        std::ifstream in(fs::path(BOOK_DIR) / name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        int lines = 0;
        std::map<std::string, int> first_moves;
        for (std::string line; std::getline(in, line); ++lines) {
            ASSERT_TRUE(!line.empty() && line.back() == ' ' && line.find("  ") == std::string::npos) << line;
            set_position(START_FEN);
            std::istringstream words(line);
            int plies = 0;
            for (std::string word; words >> word; ++plies) {
                ASSERT_EQ(word, std::string(move_to_text(find_move(word.c_str())))) << line;
                ASSERT_EQ(play_text_move(word.c_str()), 1) << word << " in " << line;
                if (plies == 0) ++first_moves[word];
            }
            EXPECT_GE(plies, 10) << line;
            EXPECT_LE(plies, 20) << line;
        }
        EXPECT_GE(lines, 200) << name;
        if (std::string(name) == "book_ambrel_white.txt") {
            EXPECT_GE(first_moves.size(), 4u);
        }
    }
    set_position(START_FEN);
}
