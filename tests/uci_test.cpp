// UCI mode's own rules: position set-up that succeeds whole or keeps the last good position, the
// time a search may take, and the option rows' lines and value checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "classic/time_control.h"
#include "engine_setup.h"
#include "uci_position_fixture.h"
#include "front/protocol_text.h"
#include "front/uci.h"
#include "front/uci_options.h"
#include "front/uci_position.h"
#include "front/uci_time.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/position.h"

namespace {

const char* const GOOD_POSITION = "startpos moves e2e4 e7e5 i1h3";
const char* const GOOD_FEN = "rnbqckabnr/pppp1ppppp/10/4p5/4P5/7N2/PPPP1PPPPP/RNBQCKAB1R b KQkq -";

struct refused_case {
    const char* words;
    const char* reason;  // the start of the refusal
};

const refused_case refused_cases[] = {
    {"fen rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP w KQkq -", "bad FEN: the board"},
    {"fen rnbqckabnr/pppppppppp/11/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -", "bad FEN: a rank"},
    {"fen rnbqckabnr/pppppppppp/9/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -", "bad FEN: a rank"},
    {"fen rnbqcxabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -", "bad FEN: an unknown piece"},
    {"fen rnbqcqabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -", "bad FEN: each side"},
    {"fen 4kk4/10/10/10/10/10/10/5K4 w - -", "bad FEN: each side"},
    {"fen 5k4/10/10/10/10/10/10/4PK4 w - -", "bad FEN: a pawn"},
    {"fen 5k4/10/10/10/10/10/10/5K4 x - -", "bad FEN: the side"},
    {"fen 5k4/10/10/10/10/10/10/5K4 w KX -", "bad FEN: an unknown castling"},
    {"fen 5k4/10/10/10/10/10/10/5K4 w - e9", "bad FEN: an en passant"},
    {"fen 5k4/10/10/10/10/10/10/5K4 w - - -3 1", "bad FEN: the half-move"},
    {"fen 5k4/10/10/10/10/10/10/5K4", "bad FEN: a FEN needs"},
    {"fen 5k4/10/10/10/10/10/10/K4R4 w - -", "bad FEN: the side not to move is in check"},
    {"startpos moves e2e4 e7e5 f1f2", "illegal move: f1f2"},
    {"startpos moves e2e4 e7e5 e4e5", "illegal move: e4e5"},
    {"startpos moves e2e4 e2e4x", "illegal move: e2e4x"},
    {"startpos moves e7e8", "illegal move: e7e8"},
    {"fen 9k/4P5/10/10/10/10/10/5K4 w - - moves e7e8", "illegal move: e7e8"},
    {"nothing", "position needs startpos or fen"},
};

class RefusedPositions : public ::testing::TestWithParam<refused_case> {};

// Every refusal says why and leaves the last good position on the board, never a half-built one.
TEST_P(RefusedPositions, KeepTheLastGoodPosition) {
    init_engine_once();
    ASSERT_EQ(position_command(GOOD_POSITION), "");
    ASSERT_EQ(current_fen(), GOOD_FEN);
    const std::string refusal = position_command(GetParam().words);
    EXPECT_EQ(refusal.rfind(GetParam().reason, 0), 0u) << refusal;
    EXPECT_EQ(current_fen(), GOOD_FEN);
    EXPECT_EQ(game_ply, 3);
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedPositions, ::testing::ValuesIn(refused_cases));

struct accepted_case {
    const char* words;
    const char* fen;
    int fifty;
};

const accepted_case accepted_cases[] = {
    // The four fields getfen writes, and the six that interfaces send (with the half-move clock).
    {"fen 5k4/10/10/10/10/10/10/5K4 w - -", "5k4/10/10/10/10/10/10/5K4 w - -", 0},
    {"fen 5k4/10/10/10/10/10/10/5K4 b - - 37 80", "5k4/10/10/10/10/10/10/5K4 b - -", 37},
    // Castling by rook files, as some interfaces write it, and rights in any order.
    {"fen r4k3r/10/10/10/10/10/10/R4K3R w JAja - 0 1", "r4k3r/10/10/10/10/10/10/R4K3R w KQkq -", 0},
    {"fen r4k3r/10/10/10/10/10/10/R4K3R w qkQK - 0 1", "r4k3r/10/10/10/10/10/10/R4K3R w KQkq -", 0},
    // An en passant square is kept only where a pawn can take on it.
    {"fen 5k4/10/10/3pP5/10/10/10/5K4 w - d6 0 1", "5k4/10/10/3pP5/10/10/10/5K4 w - d6", 0},
    {"fen 5k4/10/10/3p6/10/10/10/5K4 w - d6 0 1", "5k4/10/10/3p6/10/10/10/5K4 w - -", 0},
    // Moves after the FEN, a promotion among them; the half-move clock runs on from the FEN.
    {"fen 9k/4P5/10/10/10/10/10/5K4 w - - 12 40 moves e7e8q j8j7", "4Q5/9k/10/10/10/10/10/5K4 w - -", 1},
    {"startpos moves b1c3 b8c6", "r1bqckabnr/pppppppppp/2n7/10/10/2N7/PPPPPPPPPP/R1BQCKABNR w KQkq -", 2},
};

class AcceptedPositions : public ::testing::TestWithParam<accepted_case> {};

TEST_P(AcceptedPositions, SetUpWithTheirMoves) {
    init_engine_once();
    ASSERT_EQ(position_command(GetParam().words), "");
    EXPECT_EQ(current_fen(), GetParam().fen);
    EXPECT_EQ(fifty_count, GetParam().fifty);
}

INSTANTIATE_TEST_SUITE_P(Table, AcceptedPositions, ::testing::ValuesIn(accepted_cases));

// "startpos" means the start of the variant chosen; the capablanca start is no book game.
TEST(UciVariants, StartposFollowsTheVariant) {
    init_engine_once();
    current_variant = 1;
    ASSERT_EQ(position_command("startpos"), "");
    EXPECT_EQ(current_fen(), VARIANTS[1].start_fen);
    EXPECT_FALSE(game_began_at_start);
    current_variant = 0;
    ASSERT_EQ(position_command("startpos"), "");
    EXPECT_EQ(current_fen(), START_FEN);
    EXPECT_TRUE(game_began_at_start);
}

// A plan under a clock: never more than three quarters of what is left after the overhead, the
// increment spent, "movestogo" spreading the time; the soft limit comes before the hard one.
TEST(UciTime, ClockPlansStayWithinWhatIsLeft) {
    for (int remaining : {1, 5, 40, 100, 1000, 10000, 600000}) {
        for (int increment : {0, 10, 100, 5000}) {
            for (int to_go : {0, 1, 5, 40}) {
                go_request r;
                r.time_ms[DARK] = remaining;
                r.increment_ms[DARK] = increment;
                r.moves_to_go = to_go;
                const search_plan p = plan_search(r, DARK, 30);
                const int usable = remaining - 30 > 1 ? remaining - 30 : 1;
                EXPECT_FALSE(p.analysis);
                EXPECT_GE(p.hard_ms, 1);
                EXPECT_LE(p.hard_ms, usable * 3 / 4 > 1 ? usable * 3 / 4 : 1) << remaining << " " << increment;
                EXPECT_LE(p.soft_ms, p.hard_ms);
                EXPECT_EQ(p.depth, PLAY_BY_TIME_DEPTH);
            }
        }
    }
    go_request sudden_death, with_increment, last_move;
    sudden_death.time_ms[LIGHT] = with_increment.time_ms[LIGHT] = last_move.time_ms[LIGHT] = 60000;
    with_increment.increment_ms[LIGHT] = 1000;
    last_move.moves_to_go = 1;
    const int base = plan_search(sudden_death, LIGHT, 0).soft_ms;
    EXPECT_GT(plan_search(with_increment, LIGHT, 0).soft_ms, base);
    EXPECT_GT(plan_search(last_move, LIGHT, 0).soft_ms, 10 * base);
}

struct plan_case {
    const char* name;
    go_request request;
    int hard_ms;
    int depth;
    std::optional<long long> nodes;
    bool analysis;
};

go_request with(void (*set)(go_request&)) {
    go_request r;
    set(r);
    return r;
}

constexpr int UNLIMITED = UNLIMITED_MOVE_TIME_MS;
constexpr int BY_TIME = PLAY_BY_TIME_DEPTH;

// White to move, an overhead of 30 ms. Only "infinite", "ponder" and a bare "go" wait for "stop";
// every clock word makes a timed search, and a clock at or below zero the shortest one.
const plan_case plan_cases[] = {
    {"bare go", go_request{}, UNLIMITED, BY_TIME, std::nullopt, true},
    {"infinite", with([](go_request& r) { r.infinite = true; r.time_ms[LIGHT] = 1000; }), UNLIMITED, BY_TIME,
     std::nullopt, true},
    {"ponder", with([](go_request& r) { r.ponder = true; r.time_ms[LIGHT] = 1000; }), UNLIMITED, BY_TIME, std::nullopt,
     true},
    {"depth", with([](go_request& r) { r.depth = 7; }), UNLIMITED, 7, std::nullopt, false},
    {"depth 0", with([](go_request& r) { r.depth = 0; }), UNLIMITED, 1, std::nullopt, false},
    {"depth -1", with([](go_request& r) { r.depth = -1; }), UNLIMITED, 1, std::nullopt, false},
    {"mate 3", with([](go_request& r) { r.mate = 3; }), UNLIMITED, 5, std::nullopt, false},
    {"mate 3 depth 2", with([](go_request& r) { r.mate = 3; r.depth = 2; }), UNLIMITED, 2, std::nullopt, false},
    {"mate 0", with([](go_request& r) { r.mate = 0; }), UNLIMITED, 1, std::nullopt, false},
    {"nodes", with([](go_request& r) { r.nodes = 5000; }), UNLIMITED, BY_TIME, 5000, false},
    {"nodes 0", with([](go_request& r) { r.nodes = 0; }), UNLIMITED, BY_TIME, 1, false},
    {"nodes -1", with([](go_request& r) { r.nodes = -1; }), UNLIMITED, BY_TIME, 1, false},
    {"nodes beyond 32 bits", with([](go_request& r) { r.nodes = 1LL << 40; }), UNLIMITED, BY_TIME, 1LL << 40, false},
    {"movetime", with([](go_request& r) { r.move_time_ms = 500; }), 470, BY_TIME, std::nullopt, false},
    {"movetime below the overhead", with([](go_request& r) { r.move_time_ms = 10; }), 1, BY_TIME, std::nullopt, false},
    {"movetime -5", with([](go_request& r) { r.move_time_ms = -5; }), 1, BY_TIME, std::nullopt, false},
    {"lowest movetime", with([](go_request& r) { r.move_time_ms = INT32_MIN; }), 1, BY_TIME, std::nullopt, false},
    {"huge movetime", with([](go_request& r) { r.move_time_ms = 2147483647; }), UNLIMITED, BY_TIME, std::nullopt,
     false},
    {"clocks of -1", with([](go_request& r) { r.time_ms[LIGHT] = r.time_ms[DARK] = -1; }), 1, 1, std::nullopt, false},
    {"own clock -1", with([](go_request& r) { r.time_ms[LIGHT] = -1; r.time_ms[DARK] = 5000; }), 1, 1, std::nullopt,
     false},
    {"own clock 0 with an increment", with([](go_request& r) { r.time_ms[LIGHT] = 0; r.increment_ms[LIGHT] = 100; }), 1,
     1, std::nullopt, false},
    {"only the other clock", with([](go_request& r) { r.time_ms[DARK] = 1000; r.increment_ms[DARK] = 100; }), 1, 1,
     std::nullopt, false},
    {"movestogo alone", with([](go_request& r) { r.moves_to_go = 10; }), 1, 1, std::nullopt, false},
    // No own clock: 0 plus the increment of 100 ms, of which the overhead leaves 70; three quarters of that.
    {"increments and movestogo", with([](go_request& r) { r.increment_ms[LIGHT] = r.increment_ms[DARK] = 100; r.moves_to_go = 10; }),
     52, BY_TIME, std::nullopt, false},
    {"clock with a depth", with([](go_request& r) { r.time_ms[LIGHT] = 100000; r.depth = 3; }), 11994, 3,
     std::nullopt, false},
};

class Plans : public ::testing::TestWithParam<plan_case> {};

TEST_P(Plans, LimitsAsAsked) {
    const plan_case& c = GetParam();
    const search_plan p = plan_search(c.request, LIGHT, 30);
    EXPECT_EQ(p.hard_ms, c.hard_ms) << c.name;
    EXPECT_EQ(p.depth, c.depth) << c.name;
    EXPECT_EQ(p.nodes, c.nodes) << c.name;
    EXPECT_EQ(p.analysis, c.analysis) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Plans, ::testing::ValuesIn(plan_cases));

// What an info string echoes of the input: printable ASCII and whole UTF-8 characters, '?' for the rest.
TEST(UciText, EchoedTextIsPrintableUtf8) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"e2e4", "e2e4"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\xff\xfe", "??"},
        {"\xc0\xaf", "??"},          // an overlong form
        {"\xed\xa0\x80", "???"},     // a surrogate
        {"\xe2\x82", "??"},          // a character cut short
        {"a\x01" "b\x7f\tc", "a?b??c"},  // control characters
    };
    for (const auto& c : cases) {
        char out[64];
        copy_printable(c.in, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
    char small[4];
    copy_printable("ab\xe2\x82\xac", small, sizeof small);
    EXPECT_STREQ(small, "ab");  // the euro sign does not fit whole
}

// One row of each option type, over a value of their own.
int option_value = 0;
constexpr const char* CHOICES[] = {"full", "classic", "other"};
constexpr uci_option ROWS[] = {
    {"Flag", option_type::check, &option_value, 1, 0, 0, {}, nullptr, ""},
    {"Size", option_type::spin, &option_value, 16, 1, 1024, {}, nullptr, ""},
    {"Kind", option_type::combo, &option_value, 1, 0, 0, CHOICES, nullptr, ""},
    {"Press Me", option_type::button, nullptr, 0, 0, 0, {}, nullptr, ""},
};

TEST(UciOptions, LinesAndAcceptedValuesFromTheRow) {
    const char* lines[] = {
        "option name Flag type check default true",
        "option name Size type spin default 16 min 1 max 1024",
        "option name Kind type combo default classic var full var classic var other",
        "option name Press Me type button",
    };
    const char* accepted[] = {"true or false", "a number from 1 to 1024", "full, classic or other", "no value"};
    for (size_t i = 0; i < std::size(ROWS); ++i) {
        char text[256];
        format_option_line(ROWS[i], text, sizeof text);
        EXPECT_STREQ(text, lines[i]);
        format_accepted_values(ROWS[i], text, sizeof text);
        EXPECT_STREQ(text, accepted[i]);
    }
    EXPECT_EQ(find_option(ROWS, "press me"), &ROWS[3]);
    EXPECT_EQ(find_option(ROWS, "SIZE"), &ROWS[1]);
    EXPECT_EQ(find_option(ROWS, "Siz"), nullptr);
}

TEST(UciOptions, ValuesReadOnlyWhenTheRowTakesThem) {
    struct value_case {
        int row;
        const char* text;
        std::optional<int> value;  // empty: refused
    };
    const value_case cases[] = {
        {0, "true", 1}, {0, "FALSE", 0}, {0, "1", std::nullopt}, {0, "", std::nullopt},
        {1, "1", 1}, {1, "1024", 1024}, {1, "0", std::nullopt}, {1, "1025", std::nullopt},
        {1, "99999999999", std::nullopt}, {1, "12x", std::nullopt}, {1, "-3", std::nullopt},
        {2, "Other", 2}, {2, "full", 0}, {2, "fast", std::nullopt},
    };
    for (const value_case& c : cases) {
        int v = -1;
        const bool read = read_option_value(ROWS[c.row], c.text, v);
        EXPECT_EQ(read, c.value.has_value()) << ROWS[c.row].name << " " << c.text;
        if (read && c.value) {
            EXPECT_EQ(v, *c.value) << ROWS[c.row].name << " " << c.text;
        }
    }
    option_value = 5;
    reset_options(ROWS);
    EXPECT_EQ(option_value, 1);  // the last row with a value is the combo's default
}

// The UCI mode in a child process, spoken to over pipes; returns its output up to the first best move.
// `clock` replaces the engine's clock there.
std::string child_uci_session(const std::string& input, int (*clock)()) {
    init_engine_once();
    int to_engine[2], from_engine[2];
    if (pipe(to_engine) != 0 || pipe(from_engine) != 0) return "no pipes";
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(to_engine[0], 0);
        dup2(from_engine[1], 1);
        for (int fd : {to_engine[0], to_engine[1], from_engine[0], from_engine[1]}) close(fd);
        std::setvbuf(stdin, nullptr, _IONBF, 0);
        read_clock_ms = clock;
        uci();
        std::fflush(stdout);
        _exit(0);
    }
    close(to_engine[0]);
    close(from_engine[1]);
    [[maybe_unused]] const ssize_t sent = write(to_engine[1], input.data(), input.size());
    std::string output;
    constexpr int HANG_MS = 120000;
    pollfd p{from_engine[0], POLLIN, 0};
    char buf[4096];
    while (output.find("bestmove") == std::string::npos && poll(&p, 1, HANG_MS) > 0) {
        const ssize_t n = read(from_engine[0], buf, sizeof buf);
        if (n <= 0) break;
        output.append(buf, static_cast<size_t>(n));
    }
    [[maybe_unused]] const ssize_t quit = write(to_engine[1], "quit\n", 5);
    close(to_engine[1]);
    while (read(from_engine[0], buf, sizeof buf) > 0) {
    }
    close(from_engine[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return output;
}

// A clock that stands still and, at every reading, adds 2^30 to the search's 32-bit node counter.
int clock_racing_the_node_counter() {
    nodes = static_cast<int>(static_cast<unsigned>(nodes) + (1u << 30));
    return 0;
}

// The node counter of the fixed search wraps at 32 bits; the info lines count on in 64 bits.
TEST(UciSession, NodeCountsGoOnPastThirtyTwoBits) {
    const std::string out = child_uci_session("uci\nsetoption name Search value classic\nposition startpos\ngo depth 5\n",
                                              clock_racing_the_node_counter);
    ASSERT_NE(out.find("bestmove"), std::string::npos) << out;
    unsigned long long last = 0;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) {
        const size_t at = l.find(" nodes ");
        if (l.rfind("info depth", 0) != 0 || at == std::string::npos) continue;
        const unsigned long long counted = std::stoull(l.substr(at + 7));
        EXPECT_GE(counted, last) << l;
        last = counted;
    }
    EXPECT_GT(last, 1ULL << 32) << out;
}

}  // namespace
