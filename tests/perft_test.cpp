// Perft: move counts pinned from an independent engine, and the side effects and output of perft itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "classic/perft.h"
#include "engine_setup.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/position.h"

namespace {

struct PerftCase {
    const char* name;
    const char* fen;
    int depth;
    uint64_t nodes;
};

// Counts from Fairy-Stockfish ("go perft" with UCI_Variant gothic) on the same positions.
const PerftCase perft_cases[] = {
    // The start position and short openings.
    {"StartPosition", "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -", 4, 808984},
    {"AfterE4", "rnbqckabnr/pppppppppp/10/10/4P5/10/PPPP1PPPPP/RNBQCKABNR b KQkq -", 4, 1335237},
    {"AfterE4D5", "rnbqckabnr/ppp1pppppp/10/3p6/4P5/10/PPPP1PPPPP/RNBQCKABNR w KQkq -", 3, 57489},
    {"AfterDoublePushNextToPawn", "rnbqckabnr/1pp1pppppp/p9/3pP5/10/10/PPPP1PPPPP/RNBQCKABNR w KQkq d6", 3, 55022},
    {"AfterChancellorCheck", "rnbqckabnr/1ppppCpppp/p9/10/10/10/PPPPPPPPPP/RNBQ1KABNR b KQkq -", 4, 58508},
    {"AfterArchbishopJumpCheck", "rnbqckabnr/1ppppppApp/10/p9/10/10/PPPPPPPPPP/RNBQCK1BNR b KQkq -", 5, 1214205},
    // Castling: both wings and colors; the king may not leave, cross or land on an attacked square,
    // while an attacked b1/b8 or an attacked rook does not matter.
    {"CastleFourWaysBehindPawns", "r4k3r/pppppppppp/10/10/10/10/PPPPPPPPPP/R4K3R w KQkq -", 4, 887784},
    {"CastleFourWaysOpenBoard", "r4k3r/10/10/10/10/10/10/R4K3R w KQkq -", 4, 472725},
    {"CastleFourWaysDarkToMove", "r4k3r/10/1p6p1/10/10/1P6P1/10/R4K3R b KQkq -", 4, 578041},
    {"CastleThroughAttackedH1QueenSideB1AndRookAttacked", "1r3k4/7r2/10/4b5/10/10/4PPP3/R4K3R w KQ -", 4, 1474814},
    {"CastleThroughC1D1AttackedByArchbishop", "10/4k5/10/10/10/10/1a3P4/R4K3R w KQ -", 4, 269687},
    {"CastleOutOfChancellorJumpCheck", "r4k3r/10/10/10/10/6c3/10/R4K3R w KQkq -", 4, 101630},
    {"CastleOntoAttackedC1AndI1", "5k4/10/10/6b3/10/7n2/5P4/R4K3R w KQ -", 4, 343520},
    {"DarkCastleB8AttackedG8AttackedByKnight", "r4k3r/4pp2N1/10/10/10/10/P9/1R3K4 b kq -", 4, 322515},
    {"DarkCastleWithRooksAttacked", "r4k3r/p6p2/2B7/10/10/10/9C/5K4 b kq -", 4, 522769},
    {"CastleBlockedOnB1AndG1", "rn3k3r/10/10/10/10/10/10/RN3KA2R w KQkq -", 4, 763185},
    {"CornerRooksCapturedLoseRights", "r4k3r/1bb7/10/10/10/10/6BB2/R4K3R w KQkq -", 3, 69075},
    // En passant: from both sides, refused when the two pawns leaving the rank (or the captured pawn
    // leaving a diagonal) would expose the own king, allowed when it takes the checking pawn.
    {"EnPassantFromBothSides", "5k4/1p6p1/10/2PpP5/10/10/10/5K4 w - d6", 6, 584111},
    {"EnPassantPinnedOnRankByRook", "9k/10/10/K2Pp4r/10/10/8P1/10 w - e6", 5, 133584},
    {"EnPassantPinnedOnRankByChancellorDark", "10/1p8/10/10/k2Pp4C/10/P9/9K b - d3", 5, 155524},
    {"EnPassantOpensDiagonalToKing", "9k/5b4/10/3pP5/10/10/K1P7/10 w - d6", 6, 968067},
    {"EnPassantTakesCheckingPawn", "9k/10/10/2PpP5/4K5/10/10/9r w - d6", 5, 184390},
    {"EnPassantFieldNotReal", "5k4/p2p6/10/10/4P5/10/P9/5K4 b - e3", 6, 536227},
    // Promotions to all six pieces, by step and by capture.
    {"PromotionsByStepAndCaptureBothColors", "r1n2k3r/1P6P1/10/10/7K2/5N4/2p1p5/3R6 w - -", 3, 103539},
    {"DarkPromotionsGivingChecks", "k9/10/10/10/10/1p3K4/4p1p3/3R3R2 b - -", 4, 219724},
    // Checks by the archbishop and the chancellor, along lines and by knight jumps, and double checks.
    {"ArchbishopJumpCheck", "5k4/p9/10/B9/10/4a5/4PPP3/R4K4 w Q -", 5, 468134},
    {"ArchbishopDiagonalCheckWithBlocks", "k9/1p8/4C5/1a8/10/10/P5P3/RN3K4 w - -", 5, 888568},
    {"ChancellorJumpCheck", "9k/9p/10/10/6A3/2R3c3/4PP4/5K4 w - -", 5, 397982},
    {"ChancellorRankCheckWithBlocks", "9k/9p/10/10/3A6/9N/1R4P3/c4K4 w - -", 5, 1258022},
    {"DoubleCheckRookAndArchbishopJump", "9k/5r4/10/10/10/6a3/2Q1P5/R4K4 w - -", 4, 73292},
    {"DoubleCheckChancellorJumpAndBishop", "9k/10/10/10/2b7/4C5/3c2P3/5K4 w - -", 5, 750062},
    {"DiscoveredAndDoubleChecksToGive", "5k3c/4p1p3/10/5N4/10/5R4/4A5/2B2K4 w - -", 4, 501248},
    // Pins.
    {"PinnedPiecesOfEveryKind", "5r3k/10/10/10/2b7/5C1q2/4BAP3/c2N1K4 w - -", 3, 62734},
    {"PinnedPawnCapturesAlongPin", "4r4k/10/10/10/1q8/4N1a3/3P1P4/4K5 w - -", 5, 576878},
    // Mates and stalemates: no move at all.
    {"StalemateByQueen", "k9/10/1Q8/10/10/10/10/9K b - -", 1, 0},
    {"StalemateWithPinnedKnight", "k9/n9/10/10/10/10/10/RR7K b - -", 1, 0},
    {"StalemateOfLight", "9k/10/10/10/10/1q8/10/K9 w - -", 1, 0},
    {"BackRankMateByChancellor", "C4k4/4ppp3/10/10/10/10/10/9K b - -", 1, 0},
    {"BackRankMateOfLightByChancellor", "5k4/10/10/10/10/10/4PPP3/1c3K4 w - -", 1, 0},
    {"ArchbishopJumpMate", "k9/2A7/K9/10/10/10/10/10 b - -", 1, 0},
    {"SmotheredMateByArchbishop", "8rk/7App/10/10/10/10/10/9K b - -", 1, 0},
    {"SmotheredMateByChancellor", "8rk/7Cpp/10/10/10/10/10/9K b - -", 1, 0},
    // Middle games with every piece kind and castling rights.
    {"MiddleGameLightCanCastleBothWays", "r4k3r/pppq1pp1pp/2npc2an1/2b1p2b2/2BPP2B2/2N1C2AN1/PPP1QPP1PP/R4K3R w KQkq -", 3, 301508},
    {"MiddleGameDarkToMove", "r1b2k3r/pp1nqppapp/2p1c3n1/3pP1b3/1P1P2N1B1/2NBC1A1P1/P1P2PPP1P/R2Q1K3R b KQkq -", 3, 197487},
};

// Test names show the FEN and depth rather than the bytes of the case.
void PrintTo(const PerftCase& c, std::ostream* os) { *os << '"' << c.fen << "\" depth " << c.depth; }

class PerftTable : public ::testing::TestWithParam<PerftCase> {};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST_P(PerftTable, MatchesIndependentCount) {
    const PerftCase& c = GetParam();
    set_position(c.fen);
    EXPECT_EQ(perft(c.depth, PERFT_PLAIN, 1), c.nodes) << c.fen << " depth " << c.depth;
}

INSTANTIATE_TEST_SUITE_P(Positions, PerftTable, ::testing::ValuesIn(perft_cases),
                         [](const ::testing::TestParamInfo<PerftCase>& p) { return p.param.name; });

// Perft makes and takes back every move: the position, its keys and the move stack must come
// back exactly, also when a game is already in progress above a filled move stack.
TEST(Perft, LeavesPositionUnchanged) {
    for (const char* fen : {"r4k3r/pppq1pp1pp/2npc2an1/2b1p2b2/2BPP2B2/2N1C2AN1/PPP1QPP1PP/R4K3R w KQkq -",
                            "rnbqckabnr/1pp1pppppp/p9/3pP5/10/10/PPPP1PPPPP/RNBQCKABNR w KQkq d6",
                            "r1n2k3r/1P6P1/10/10/7K2/5N4/2p1p5/3R6 w - -"}) {
        for (bool after_a_move : {false, true}) {
            SCOPED_TRACE(std::string(fen) + (after_a_move ? " after a move" : ""));
            set_position(fen);
            if (after_a_move) {
                // Leaves the generated moves on the stack, as the search does below a node.
                generate_moves_unscored(game_position);
                for (int i = 0; i < move_top && !makemove(game_position, move_stack[i].m); ++i) {
                }
                ASSERT_EQ(game_ply, 1);
            }
            const std::string fen_before = capture_output([] { getfen(game_position); });
            const uint64_t key = dynhash;
            const uint64_t pawn_key = pawn_dynhash;
            const int top = move_top;
            const int game = game_ply;
            perft(3, PERFT_PLAIN, 1);
            EXPECT_EQ(capture_output([] { getfen(game_position); }), fen_before);
            EXPECT_EQ(dynhash, key);
            EXPECT_EQ(pawn_dynhash, pawn_key);
            EXPECT_EQ(move_top, top);
            EXPECT_EQ(game_ply, game);
        }
    }
}

namespace {

// Perft that makes and takes back every move, the last ply included.
uint64_t perft_making_every_move(int depth) {
    if (depth == 0) return 1;
    const int first = move_top;
    generate_moves_unscored(game_position);
    const int last = move_top;
    uint64_t total = 0;
    for (int i = first; i < last; ++i) {
        if (!makemove(game_position, move_stack[i].m)) continue;
        total += perft_making_every_move(depth - 1);
        takeback(game_position);
    }
    move_top = first;
    return total;
}

// Every piece list in slot order.
std::vector<int> piece_list_slots() {
    std::vector<int> slots;
    for (const auto& lists : piecelist)
        for (const piece_list& l : lists) slots.insert(slots.end(), l.squares, l.squares + l.count);
    return slots;
}

}  // namespace

// Taking back a capture, an en passant capture or a promotion reorders a piece list, and the list
// order steers generation and so the search: the counted last ply must leave the lists as making its
// moves would, also where it has to make some (checks, castling, en passant).
TEST(Perft, CountedLastPlyLeavesListsAsMakingEveryMove) {
    for (const char* fen : {"r4k3r/pppq1pp1pp/2npc2an1/2b1p2b2/2BPP2B2/2N1C2AN1/PPP1QPP1PP/R4K3R w KQkq -",
                            "rnbqckabnr/1pp1pppppp/p9/3pP5/10/10/PPPP1PPPPP/RNBQCKABNR w KQkq d6",
                            "r1n2k3r/1P6P1/10/10/7K2/5N4/2p1p5/3R6 w - -",
                            "9k/10/10/2PpP5/4K5/10/10/9r w - d6", "10/2p7/3Q6/10/10/10/10/10 b - -"}) {
        SCOPED_TRACE(fen);
        set_position(fen);
        const uint64_t expected = perft_making_every_move(3);
        const std::vector<int> expected_slots = piece_list_slots();
        set_position(fen);
        EXPECT_EQ(perft(3, PERFT_PLAIN, 1), expected);
        EXPECT_EQ(piece_list_slots(), expected_slots);
    }
}

namespace {

// A subtotal line "move <from><to> = <count>": its move and count; false for any other line.
bool read_subtotal_line(const std::string& line, std::string& move_text, uint64_t& count) {
    const std::string prefix = "move ";
    const std::string separator = " = ";
    const size_t move_at = prefix.size();
    const size_t count_at = move_at + 4 + separator.size();
    if (line.size() <= count_at || line.compare(0, prefix.size(), prefix) != 0 ||
        line.compare(move_at + 4, separator.size(), separator) != 0)
        return false;
    move_text = line.substr(move_at, 4);
    for (int i = 0; i < 4; i += 2)
        if (move_text[i] < 'a' || move_text[i] > 'j' || move_text[i + 1] < '1' || move_text[i + 1] > '8') return false;
    const std::string digits = line.substr(count_at);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
    count = std::stoull(digits);
    return true;
}

}  // namespace

// Subtotals print one "move <from><to> = <count>" line per root move and nothing else.
TEST(Perft, SubtotalsPrintOneLinePerRootMove) {
    const std::set<std::string> start_moves = {
        "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
        "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "i2i3", "i2i4", "j2j3", "j2j4",
        "b1a3", "b1c3", "e1d3", "e1f3", "g1f3", "g1h3", "i1h3", "i1j3"};
    for (int depth : {1, 2}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        set_position(START_FEN);
        uint64_t total = 0;
        const std::string text = capture_output([&] { total = perft(depth, PERFT_SUBTOTALS, 1); });
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        std::set<std::string> moves;
        uint64_t sum = 0;
        for (const std::string& line : lines_of(text)) {
            std::string move_text;
            uint64_t count = 0;
            ASSERT_TRUE(read_subtotal_line(line, move_text, count)) << line;
            moves.insert(move_text);
            EXPECT_EQ(count, depth == 1 ? 1u : 28u) << line;
            sum += count;
        }
        EXPECT_EQ(lines_of(text).size(), 28u);
        EXPECT_EQ(moves, start_moves);
        EXPECT_EQ(sum, total);
        EXPECT_EQ(total, depth == 1 ? 28u : 784u);
    }
    set_position(START_FEN);
    EXPECT_NE(capture_output([] { perft(1, PERFT_SUBTOTALS, 1); }).find("move b1a3 = 1\n"), std::string::npos);
}
