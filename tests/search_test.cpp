// Exchange values, quiescence, alpha-beta search and the think driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "classic/eval.h"
#include "classic/search.h"
#include "classic/search_lines.h"
#include "classic/think.h"
#include "classic/time_control.h"
#include "engine_setup.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/makemove.h"
#include "rules/see.h"

namespace {

// ---------------------------------------------------------------- exchange values

struct see_case {
    const char* name;
    const char* fen;
    const char* capture;
    int value;
};

// Each position is LIGHT to move; the value is the exchange of the named capture.
const see_case see_cases[] = {
    {"undefended bishop taken by a rook", "5k4/10/10/4b5/10/10/10/4R1K3 w - -", "e1e5", 300},
    {"rook defended by a chancellor three squares up the file", "5k4/10/4c5/10/10/4r5/10/3N1K4 w - -", "d1e3",
     475 - 250},
    {"rook defended by an archbishop a knight's jump away", "5k4/10/10/3a6/10/4r5/10/3N1K4 w - -", "d1e3",
     475 - 250},
    {"king takes a defended piece, no other attacker", "10/10/10/10/10/4r5/4n5/5K4 w - -", "f1e2", 250 - 9999},
    {"queen takes a pawn defended by a pawn", "5k4/10/3p6/4p5/10/10/10/4Q1K3 w - -", "e1e5", 100 - 875},
    {"pawn takes a knight defended by a pawn", "5k4/10/3p6/4n5/3P6/10/10/5K4 w - -", "d4e5", 250 - 100},
    {"defended rook, two attackers against one: the defender does not recapture",
     "4rk4/10/10/4r5/10/3N6/4R5/5K4 w - -", "d3e5", 475},
    {"quiet move onto a square attacked by a pawn", "5k4/10/10/10/3p6/10/2P7/5K4 w - -", "c2c3", -100},
};

class SeeCases : public ::testing::TestWithParam<see_case> {};

TEST_P(SeeCases, ExchangeValue) {
    const see_case& c = GetParam();
    set_position(c.fen);
    const move m = find_move(c.capture);
    ASSERT_NE(m, 0) << c.capture;
    EXPECT_EQ(see(game_position, m), c.value) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SeeCases, ::testing::ValuesIn(see_cases));

// The attackers of each side that join the exchange of `capture`, in the order of their values.
std::vector<int> listed(const char* capture, int s) {
    const exchange_attackers a = collect_exchange_attackers(game_position, find_move(capture));
    std::vector<int> kinds;
    for (int p = 0; p < PIECE_KINDS; ++p) kinds.insert(kinds.end(), a.count(s, p), p);
    return kinds;
}

TEST(See, AttackerScanRules) {
    // Two DARK pawns defend e5 from both upper diagonals.
    set_position("5k4/10/3p1p4/4n5/10/10/10/4R1K3 w - -");
    EXPECT_EQ(listed("e1e5", DARK), (std::vector<int>{PAWN, PAWN}));
    // A LIGHT king beside the target does not stop the DARK rook on the far side.
    set_position("5k4/10/10/10/10/3Kn4r/10/3R6 w - -");
    EXPECT_EQ(listed("d3e3", DARK), (std::vector<int>{ROOK}));
    // A LIGHT pawn diagonally above the target blocks the DARK bishop behind it.
    set_position("5k4/1b8/2P7/3n6/10/10/3R6/5K4 w - -");
    EXPECT_TRUE(listed("d2d5", DARK).empty());
    // The mover is lifted, so a second rook behind it joins; the mover itself is not counted.
    set_position("5k4/10/10/4p5/10/4R5/10/4R1K3 w - -");
    EXPECT_EQ(listed("e3e5", LIGHT), (std::vector<int>{ROOK}));
    // Every kind of attacker on both sides, the chancellor behind the mover included; the bishop
    // behind the f4 pawn is blocked.
    set_position("4r5/10/3p1ka3/r3n5/2NP1P4/10/4R2B2/4C4K w - -");
    EXPECT_EQ(listed("e2e5", LIGHT), (std::vector<int>{PAWN, PAWN, KNIGHT, CHANCELLOR}));
    EXPECT_EQ(listed("e2e5", DARK), (std::vector<int>{PAWN, ROOK, ROOK, ARCHBISHOP, KING}));
}

// ---------------------------------------------------------------- quiescence

TEST(Quiesce, StandPatAndLosingCapturesSkipped) {
    // The queen could take the defended pawn, but that capture is never searched.
    set_position("5k4/10/3p6/4p5/10/10/10/4Q1K3 w - -");
    follow_pv = 0;
    ply = 0;
    const int stand_pat = evaluate(-INFINITE_SCORE, INFINITE_SCORE);
    EXPECT_EQ(quiesce(-INFINITE_SCORE, INFINITE_SCORE), stand_pat);
    // A static score at least beta returns beta; with nothing to capture the larger of alpha and the score.
    EXPECT_EQ(quiesce(-INFINITE_SCORE, stand_pat - 1), stand_pat - 1);
    EXPECT_EQ(quiesce(stand_pat + 5, INFINITE_SCORE), stand_pat + 5);
}

TEST(Quiesce, OutOfRangeConsolePlyTouchesNoTable) {
    set_position("5k4/10/3p6/4p5/10/10/10/4Q1K3 w - -");
    follow_pv = 0;
    const int expected = evaluate(-INFINITE_SCORE, INFINITE_SCORE);
    for (int console_ply : {-3, 32, 1000}) {
        ply = console_ply;
        EXPECT_EQ(quiesce(-INFINITE_SCORE, INFINITE_SCORE), expected);
    }
    ply = 0;
}

TEST(Picking, FirstHighestScoreWins) {
    const int scores[] = {5, 9, 9, 1};
    for (int i = 0; i < 4; ++i) move_stack[i] = {i + 1, scores[i]};
    EXPECT_EQ(pick_best_move(0, 4).m, 2);
    EXPECT_EQ(move_stack[0].m, 2);
    EXPECT_EQ(move_stack[1].m, 1);
    // Among losing captures below the picker's floor, the first generated stays in front.
    move_stack[0] = {1, -10000300};
    move_stack[1] = {2, -10000100};
    pick_best_move(0, 2);
    EXPECT_EQ(move_stack[0].m, 1);
}

// ---------------------------------------------------------------- think

// Sets the time control directly: no clock, the given depth limit and time per move, no output.
void set_time_control(int depth, int move_time) {
    clock_ms = 0;
    depth_limit = depth;
    move_time_ms = move_time;
    search_output = nullptr;
}

struct final_line {
    int depth = 0;
    int nodes = 0;
    int score = 0;
    std::string pv;
};

// Searches the position to a fixed depth with fresh tables and returns the last marked line.
final_line think_to_depth(const char* fen, int depth) {
    set_position(fen);
    set_time_control(depth, UNLIMITED_MOVE_TIME_MS);
    search_output = &console_table_lines();
    const std::string text = capture_output([] { think(); });
    final_line result;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 3 || line[2] != '*') continue;
        std::istringstream fields(line);
        std::string depth_mark;
        int hundredths;
        fields >> depth_mark >> hundredths >> result.nodes >> result.score;
        result.depth = std::stoi(depth_mark);
        std::getline(fields, result.pv);
        result.pv.erase(0, result.pv.find_first_not_of(' '));
    }
    return result;
}

struct signature_case {
    const char* fen;
    int depth;
    int final_depth;
    int nodes;
    int score;
    const char* pv;
};

// The search's signature: a change that alters these must be deliberate.
const signature_case signatures[] = {
    {START_FEN, 4, 4, 1124, 0, "b1c3 b8c6 i1h3 i8h6"},
    {START_FEN, 5, 5, 3450, 13, "b1c3 b8c6 i1h3 i8h6 h3f4"},
    {START_FEN, 6, 6, 10213, 0, "b1c3 b8c6 i1h3 i8h6 h3f4 h6f5"},
    {"r1q2r2k1/p1p1p3pp/10/5p1p2/2P2P3P/2PC3PK1/P2B1Nc3/1R1Q5R w - -", 5, 5, 24360, -476,
     "i3j3 h5h4 d1j7 i8j7 j3i4 g2i2 i4h5 j7i8"},
    {"r1q2r2k1/p1p1p3pp/10/5p1p2/2P2P3P/2PC3PK1/P2B1Nc3/1R1Q5R w - -", 8, 6, 49475, -9990,
     "i3j3 h5h4 d1j7 i8j7 j3i4 g2i2 i4h5 c8e8 h5g5 i2i6"},
};

class Signatures : public ::testing::TestWithParam<signature_case> {};

TEST_P(Signatures, FinalLine) {
    const signature_case& c = GetParam();
    const final_line f = think_to_depth(c.fen, c.depth);
    EXPECT_EQ(f.depth, c.final_depth);
    EXPECT_EQ(f.nodes, c.nodes);
    EXPECT_EQ(f.score, c.score);
    EXPECT_EQ(f.pv, c.pv);
    // The same search again, from the same fresh state, is identical.
    const final_line again = think_to_depth(c.fen, c.depth);
    EXPECT_EQ(again.nodes, f.nodes);
    EXPECT_EQ(again.pv, f.pv);
}

INSTANTIATE_TEST_SUITE_P(Table, Signatures, ::testing::ValuesIn(signatures));

// A pass is counted while it stands on the game's line; a new position has none, so the benchmark
// after "null" and "new" searches the same tree as after start-up (not one without null moves).
TEST(Search, SetUpForgetsAPassOfTheOldGame) {
    set_position(START_FEN);
    make_null_move(game_position);
    set_position(START_FEN);
    EXPECT_EQ(null_nesting, 0);
    const final_line f = think_to_depth("r1q2r2k1/p1p1p3pp/10/5p1p2/2P2P3P/2PC3PK1/P2B1Nc3/1R1Q5R w - -", 8);
    EXPECT_EQ(f.nodes, 49475);
}

TEST(Think, MateScoresFollowThePlyConvention) {
    // Mate in one: found at depth 1 with 9999.
    final_line f = think_to_depth("k9/10/1K8/10/10/10/10/7R2 w - -", 3);
    EXPECT_EQ(f.depth, 1);
    EXPECT_EQ(f.score, 9999);
    EXPECT_EQ(f.pv, "h1h8");
    // Mate in two (three plies), within a depth-4 search: 9999 - 2, and the search stops there.
    f = think_to_depth("k9/10/1K8/10/10/10/10/1R8 w - -", 4);
    EXPECT_EQ(f.score, 9997);
    EXPECT_EQ(f.depth, 3);
    EXPECT_EQ(f.pv, "b6c7 a8a7 b1a1");
}

TEST(Think, NoMoveWhenMatedOrStalemated) {
    // LIGHT is mated: depth 1 scores -10000 and think returns at once with no move.
    final_line f = think_to_depth("7r2/10/10/10/10/1k8/10/K6r2 w - -", 5);
    EXPECT_EQ(f.depth, 1);
    EXPECT_EQ(f.score, -10000);
    EXPECT_EQ(pv[0][0], NULL_MOVE);
    // Stalemate: every iteration scores 0, all are run, and there is no move.
    f = think_to_depth("k9/2Q7/1K8/10/10/10/10/10 b - -", 3);
    EXPECT_EQ(f.depth, 3);
    EXPECT_EQ(f.score, 0);
    EXPECT_EQ(pv[0][0], NULL_MOVE);
}

TEST(Search, DrawsScoreZero) {
    // Fifty-move rule: a position with legal moves and fifty_count at 100 scores 0 after its search.
    set_position("k9/10/1K8/10/10/10/10/7R2 w - -");
    fifty_count = 100;
    ply = 0;
    follow_pv = 0;
    std::memset(pv, 0, sizeof pv);
    capture_output([] { EXPECT_EQ(search(-INFINITE_SCORE, INFINITE_SCORE, 2, 0), 0); });
    // Repetition below the root: after b1c3 b8c6 c3b1, the reply c6b8 repeats the start position.
    set_position(START_FEN);
    ASSERT_EQ(play_text_move("b1c3"), 1);
    ASSERT_EQ(play_text_move("b8c6"), 1);
    ASSERT_EQ(play_text_move("c3b1"), 1);
    ASSERT_EQ(play_text_move("c6b8"), 1);
    ply = 1;
    EXPECT_EQ(search(-INFINITE_SCORE, INFINITE_SCORE, 3, 0), 0);
    ply = 0;
}

TEST(Think, FixedTimeReturnsAndTimeOutRestoresThePosition) {
    set_position(START_FEN);
    set_time_control(PLAY_BY_TIME_DEPTH, 1000);
    std::string fen_before = capture_output([] { getfen(game_position); });
    const uint64_t key = dynhash;
    const auto start = std::chrono::steady_clock::now();
    capture_output([] { think(); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(time_up, 1);
    EXPECT_GT(seconds, 0.9);
    EXPECT_LT(seconds, 20.0);  // only catches a time check that never fires
    EXPECT_NE(pv[0][0], NULL_MOVE);
    EXPECT_EQ(ply, 0);
    EXPECT_EQ(null_nesting, 0);
    EXPECT_EQ(dynhash, key);
    EXPECT_EQ(capture_output([] { getfen(game_position); }), fen_before);
}

TEST(Think, ClockPlaysAThirtiethAndIsChargedAfterATimeOut) {
    set_position(START_FEN);
    clock_ms = 3000;  // 100 ms for this move
    search_output = nullptr;
    const std::string text = capture_output([] { think(); });
    EXPECT_NE(text.find("Think time = 0.100s\n"), std::string::npos) << text;
    EXPECT_EQ(depth_limit, PLAY_BY_TIME_DEPTH);
    EXPECT_EQ(move_time_ms, 100);
    // The clock is charged with the time the think reports, however long a loaded machine took.
    const size_t at = text.find("Last think time was: ");
    ASSERT_NE(at, std::string::npos) << text;
    const double reported_seconds = std::stod(text.substr(at + std::strlen("Last think time was: ")));
    const int used_ms = static_cast<int>(reported_seconds * 1000 + 0.5);
    EXPECT_GE(used_ms, 100);
    EXPECT_EQ(clock_ms, 3000 - used_ms);
    EXPECT_NE(text.find("CLOCK = 00H:00M:0"), std::string::npos);
    EXPECT_EQ(null_nesting, 0);
}

TEST(Think, TimeOutInsideANullMoveSubtreeUnwindsEverything) {
    // With no time at all the clock check at node 1024 fires; from the start position that node lies
    // two plies below the root's null move (checked when this test was written).
    set_position(START_FEN);
    set_time_control(PLAY_BY_TIME_DEPTH, 0);
    const std::string fen_before = capture_output([] { getfen(game_position); });
    const uint64_t key = dynhash, pawn_key = pawn_dynhash;
    capture_output([] { think(); });
    EXPECT_EQ(time_up, 1);
    EXPECT_EQ(nodes, NODES_PER_TIME_CHECK);
    EXPECT_EQ(null_nesting, 0);
    EXPECT_EQ(ply, 0);
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(move_top, 0);
    EXPECT_EQ(dynhash, key);
    EXPECT_EQ(pawn_dynhash, pawn_key);
    EXPECT_EQ(capture_output([] { getfen(game_position); }), fen_before);
    EXPECT_EQ(piece_material[LIGHT], 14399);
    EXPECT_EQ(pawn_rank[LIGHT][5], 6);
    move_time_ms = UNLIMITED_MOVE_TIME_MS;
}

TEST(Think, TimeCheckDoesNothingOutsideASearch) {
    set_position(START_FEN);
    move_time_ms = -1;
    EXPECT_NO_THROW(check_time());
    move_time_ms = UNLIMITED_MOVE_TIME_MS;
}

}  // namespace
