// Consistency checks: each detects a table broken on purpose, with its exact message.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

#include "engine_setup.h"
#include "rules/check.h"
#include "rules/fen.h"
#include "rules/game_position.h"

namespace {

// Runs a reporting check on the game position and returns its result with what it printed.
template <class Check>
std::pair<int, std::string> run_check(Check check) {
    // The check's return value leaves the lambda through this captured reference, because
    // capture_output hands back only the printed text.
    int result = 0;
    const std::string text = capture_output([&] { result = check(game_position); });
    return {result, text};
}

}  // namespace

TEST(Checks, StartPositionPassesEveryReportingCheck) {
    set_position(START_FEN);
    // Wrapping the functions in one std::function type lets a single loop call them all. The
    // checks run one after another on the same position, with no reset between them.
    for (auto check : std::initializer_list<std::function<int(position&)>>{check_kings, check_keys, check_material,
                                                                           check_pawn_rank, check_back_rank_pawns,
                                                                           check_piecelist, check_square_sets}) {
        const auto [result, text] = run_check(check);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(text, "");
    }
}

TEST(Checks, KingsInOrder) {
    set_position(START_FEN);
    // Square 4 is e8, where the chancellor starts; the dark king stands on 5. The next case
    // borrows the light king's square instead, so the piece matches and only the color is wrong.
    king_square[DARK] = 4;
    EXPECT_EQ(run_check(check_kings), std::make_pair(1, std::string("dark king piece not correct")));
    king_square[DARK] = king_square[LIGHT];
    EXPECT_EQ(run_check(check_kings), std::make_pair(1, std::string("color darkking not correct")));
    // Restores the dark entry, which still holds the light king's square, so that the light entry
    // is the only wrong one below.
    set_position(START_FEN);
    king_square[LIGHT] = 74;
    EXPECT_EQ(run_check(check_kings), std::make_pair(1, std::string("light king piece not correct")));
    king_square[LIGHT] = king_square[DARK];
    EXPECT_EQ(run_check(check_kings), std::make_pair(1, std::string("color lightking not correct")));
    set_position(START_FEN);
}

TEST(Checks, KeysAreRecomputedAndRepaired) {
    set_position(START_FEN);
    const uint64_t good = dynhash;
    // Flipping one bit guarantees a key that differs from the recomputed one. The check prints the
    // old and new values and leaves the new one in dynhash, which is why the second run returns 0.
    dynhash ^= 1;
    EXPECT_EQ(run_check(check_keys),
              std::make_pair(1, "old_hash=" + std::to_string(good ^ 1) + " dynhash=" + std::to_string(good) + "\n"));
    EXPECT_EQ(run_check(check_keys).first, 0);
    const uint64_t pawns = pawn_dynhash;
    pawn_dynhash = 5;
    EXPECT_EQ(run_check(check_keys),
              std::make_pair(1, "old_pawn_dynhash=5 pawn_dynhash=" + std::to_string(pawns) + "\n"));
    EXPECT_EQ(run_check(check_keys).first, 0);
}

TEST(Checks, MaterialReportsTheFirstWrongSum) {
    struct broken {
        int* value;
        const char* message;
    };
    // The pointers refer to elements of global arrays, so they stay valid while set_position
    // refills those arrays before each case.
    const broken cases[] = {{&piece_material[LIGHT], "Light piece material is not right\n"},
                            {&piece_material[DARK], "Dark piece material is not right\n"},
                            {&pawn_material[LIGHT], "Light pawn material is not right\n"},
                            {&pawn_material[DARK], "Dark pawn material is not right\n"}};
    for (const broken& b : cases) {
        set_position(START_FEN);
        *b.value += 100;
        EXPECT_EQ(run_check(check_material), std::make_pair(1, std::string(b.message)));
        // A second run returning 0 shows that the first one also corrected the sum.
        EXPECT_EQ(run_check(check_material).first, 0);
    }
}

TEST(Checks, PawnRankShowsBothTables) {
    set_position(START_FEN);
    // The first index is the color, the second is the file plus one: entry 3 is the c-file, which
    // the printed tables show as [2]. The error line itself uses the raw index 3.
    pawn_rank[DARK][3] = 4;
    const auto [result, text] = run_check(check_pawn_rank);
    EXPECT_EQ(result, 1);
    EXPECT_NE(text.find("\n8 r n b q c k a b n r \n"), std::string::npos);
    // The offset of this message is the starting point for the later searches, so they can't match
    // text printed before it.
    const size_t message = text.find("old_pawn_rank[1][3] contains 4 expected 1\npawn_rank in program:\n");
    ASSERT_NE(message, std::string::npos);
    EXPECT_NE(text.find("light[2]=6 dark [2]=4\n", message), std::string::npos);
    EXPECT_NE(text.find("new pawn_ranks:\n", message), std::string::npos);
    EXPECT_TRUE(text.ends_with("light[8]=6 dark [8]=1\nlight[9]=6 dark [9]=1\n"));
    EXPECT_EQ(run_check(check_pawn_rank).first, 0);
}

TEST(Checks, BackRankPawnsAllReportedInOrder) {
    set_position(START_FEN);
    // Square 79 is set before square 0, yet the expected text lists 0 first: reports follow square
    // order, and the check goes on after its first find while still returning 1.
    piece[79] = PAWN;
    piece[0] = PAWN;
    EXPECT_EQ(run_check(check_back_rank_pawns),
              std::make_pair(1, std::string("pawn on place 0 is not possible\npawn on place 79 is not possible\n")));
    set_position(START_FEN);
}

TEST(Checks, PieceListMismatches) {
    set_position(START_FEN);
    // The first light rook in the list stands on a1, square 7 * 10 + 0 = 70, hence the 70 in the
    // messages below.
    color[piecelist[LIGHT][ROOK].squares[0]] = DARK;
    auto [result, text] = run_check(check_piecelist);
    EXPECT_EQ(result, 1);
    // rfind with position 0 can match only at the start, so this is a prefix test; the board dump
    // that follows is not compared in full.
    EXPECT_EQ(text.rfind("color[70]=1 does not match with 0\nwhite:\n", 0), 0u) << text;

    set_position(START_FEN);
    piece[70] = KNIGHT;
    std::tie(result, text) = run_check(check_piecelist);
    EXPECT_EQ(text.rfind("piece[70]=1 does not match with 3\n", 0), 0u) << text;

    set_position(START_FEN);
    board2pl[70] = 5;
    std::tie(result, text) = run_check(check_piecelist);
    EXPECT_EQ(text.rfind("board2pl[70]=5 does not match with piecenr in piecelist=0\n", 0), 0u) << text;

    set_position(START_FEN);
    board2pl[44] = 3;
    std::tie(result, text) = run_check(check_piecelist);
    EXPECT_EQ(text.rfind("board2pl[44] = 3, is not empty and the color is 8\n", 0), 0u) << text;

    set_position(START_FEN);
    // Only the piece array changes on the empty square e4 (44), so every listed piece still agrees
    // with the board and the totals alone give it away: 40 listed, 41 found.
    piece[44] = PAWN;
    EXPECT_EQ(run_check(check_piecelist), std::make_pair(1, std::string("Aantal 40 does not match with aantal_pieces 41\n")));

    set_position(START_FEN);
    color[44] = LIGHT;
    board2pl[44] = -1;
    EXPECT_EQ(run_check(check_piecelist), std::make_pair(1, std::string("Aantal 40 does not match with aantal_colors 41\n")));
    set_position(START_FEN);
}

TEST(Checks, SquareSetMismatchNamesTheSet) {
    set_position(START_FEN);
    // Exclusive or toggles membership, so the set is certain to differ from the board whether or
    // not the square was in it.
    occupied ^= square_bit(44);
    EXPECT_EQ(run_check(check_square_sets), std::make_pair(1, std::string("square set occupied does not match the board\n")));
    set_position(START_FEN);
    line_movers[DARK] ^= square_bit(0);
    EXPECT_EQ(run_check(check_square_sets), std::make_pair(1, std::string("square set line_movers does not match the board\n")));
    set_position(START_FEN);
}

TEST(ChecksDeathTest, FatalChecksEndWithStatusOne) {
    set_position(START_FEN);
    // EXPECT_EXIT runs the call in a child process, so the exit doesn't end the test run. The
    // arguments lie just outside the valid ranges: 2 after DARK, 80 after the last square 79.
    EXPECT_EXIT(check_color_range(game_position, 2), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(check_square_range(game_position, 80), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(check_piece_range(game_position, -1), ::testing::ExitedWithCode(1), "");
    // These calls run in the test process itself, so merely returning from them is the pass
    // condition.
    check_color_range(game_position, DARK);
    check_square_range(game_position, 79);
    check_piece_range(game_position, KING);
    check_mailbox();
}

TEST(ChecksDeathTest, RangeMessagesAndGameLine) {
    set_position(START_FEN);
    // A played move gives the game line something to show: the expected text has "e2e4 " directly
    // after the bad square number.
    ASSERT_EQ(play_text_move("e2e4"), 1);
    const std::string text = capture_output([] {
        // The child inherits the redirected standard output, so its message lands in the capture
        // file. The range check has to end the child, since the code after it is meant for the
        // parent.
        if (fork() == 0) check_square_range(game_position, -5);
        int status = 0;
        // Waiting ensures the child has finished writing before the capture is read back, and
        // fills in the status tested below.
        wait(&status);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
    });
    EXPECT_EQ(text, "field is wrong -5e2e4 \n");
    set_position(START_FEN);
}
