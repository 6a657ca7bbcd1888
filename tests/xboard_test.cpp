// XBoard mode settings: what the time-control lines leave in the engine's settings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "classic/time_control.h"
#include "engine_setup.h"
#include "front/xboard.h"
#include "rules/fen.h"

namespace {

// Runs xboard mode on the given input lines and returns its output.
std::string run_xboard(const std::string& input) {
    char name[] = "/tmp/keldra-xboard-XXXXXX";
    const int fd = mkstemp(name);
    FILE* f = fdopen(fd, "w");
    std::fputs(input.c_str(), f);
    std::fclose(f);
    EXPECT_NE(std::freopen(name, "r", stdin), nullptr);
    const std::string text = capture_output([] { xboard(); });
    unlink(name);
    return text;
}

struct setting_case {
    const char* lines;
    int clock;
    int move_time;
    int depth;
};

// Settings before each case: clock 1000, move time 2000, depth 5.
const setting_case setting_cases[] = {
    {"time 900\n", 9000, 300, 32},
    {"st 10\n", 0, 10000, 32},
    {"sd 4\n", 0, 33554432, 4},
    {"time 2147483647\n", 2147483647, 2147483647 / 30, 32},
    {"st 99999999\n", 0, 2147483647, 32},
    {"st\n", 1000, 2000, 5},          // no number: refused, nothing changes
    {" st 10\n", 1000, 2000, 5},      // the pattern needs the command word first on the line
    {"sd x\ntime\n", 1000, 2000, 5},  // likewise
    {"level 40 5 0\notim 100\n", 1000, 2000, 5},
};

class XboardSettings : public ::testing::TestWithParam<setting_case> {};

TEST_P(XboardSettings, TimeControlLines) {
    const setting_case& c = GetParam();
    restart_engine();
    clock_ms = 1000;
    move_time_ms = 2000;
    depth_limit = 5;
    run_xboard(std::string("xboard\nforce\n") + c.lines + "quit\n");
    EXPECT_EQ(clock_ms, c.clock) << c.lines;
    EXPECT_EQ(move_time_ms, c.move_time) << c.lines;
    EXPECT_EQ(depth_limit, c.depth) << c.lines;
}

INSTANTIATE_TEST_SUITE_P(Table, XboardSettings, ::testing::ValuesIn(setting_cases));

TEST(Xboard, NewThenAMoveIsAnsweredByOneMove) {
    init_engine_once();
    clock_ms = 0;
    depth_limit = 2;
    move_time_ms = UNLIMITED_MOVE_TIME_MS;
    const std::string text = run_xboard("xboard\nnew\ne2e4\n");
    size_t count = 0;
    for (size_t at = text.find("\nmove "); at != std::string::npos; at = text.find("\nmove ", at + 1)) ++count;
    EXPECT_EQ(count, 1u) << text;
    set_position(START_FEN);
}

// A listing leaves the position as it was: after "white" sets the side by hand, "his" must not hand
// the move back to the computer (which then played b8c6 unasked).
TEST(Xboard, HistoryListingKeepsTheSideToMove) {
    init_engine_once();
    const std::string text = run_xboard("xboard\nsd 2\nnew\nforce\ne2e4\nwhite\nhis\nd2d4\nhis\nquit\n");
    const size_t first_move = text.find("\nmove ");
    ASSERT_NE(first_move, std::string::npos) << text;
    EXPECT_NE(text.find("\ne4 d4 "), std::string::npos) << text;
    EXPECT_EQ(text.find("\ne4 Nc6 "), std::string::npos) << text;
    set_position(START_FEN);
}

// A game far longer than the old 400-record history: 460 plies in force mode, then the engine moves.
TEST(Xboard, AGameOfMoreThanFourHundredPliesGoesOn) {
    init_engine_once();
    const char* cycle[] = {"g1h3", "g8h6", "h3g1", "h6g8"};
    std::string input = "xboard\nsd 1\nforce\n";
    for (int i = 0; i < 460; ++i) input += std::string(cycle[i % 4]) + "\n";
    input += "go\nquit\n";
    const std::string text = run_xboard(input);
    EXPECT_EQ(text.find("Error"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("\nmove "), std::string::npos);
    set_position(START_FEN);
}

}  // namespace
