// Static evaluation and the pawn-structure cache.
//
// Most expected values below were worked out by hand, term by term, from the evaluation rules; the comment
// on each row gives the breakdown. Scores are from the side to move. Unless a row says otherwise the kings
// stand on e1 and e8 and neither side has more than 1200 of pieces besides its king, so both kings read the
// endgame table: e1 = 30 for LIGHT, e8 (read at e1) = 30 for DARK, and the two cancel.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "classic/eval.h"
#include "classic/hash.h"
#include "engine_setup.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/notation.h"
#include "rules/position.h"

namespace {

// Square number of a name like "e4" (a8 = 0, j1 = 79).
int sq(const char* name) { return (8 - (name[1] - '0')) * FILES + (name[0] - 'a'); }

// Sets up a position and evaluates it with the full window.
int eval_fen(const std::string& fen) {
    set_position(fen);
    return evaluate(-INFINITE_SCORE, INFINITE_SCORE);
}

// Plays a move given in coordinates; false when it is not a legal move here.
bool play_move(const char* text) {
    const int index = parse_coord_move(game_position, text);
    return index >= 0 && makemove(game_position, move_stack[index].m) != 0;
}

// The color-mirrored twin: ranks flipped, colors swapped, side to move swapped.
std::string mirror_fen(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, stm, castling, ep;
    in >> board >> stm >> castling >> ep;
    std::vector<std::string> ranks;
    std::string rank;
    for (char c : board + "/") {
        if (c == '/') {
            ranks.insert(ranks.begin(), rank);
            rank.clear();
        } else {
            rank += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                               : static_cast<char>(std::toupper(c));
        }
    }
    std::string out;
    for (size_t i = 0; i < ranks.size(); ++i) out += (i ? "/" : "") + ranks[i];
    std::string rights;
    for (char c : castling)
        if (std::islower(static_cast<unsigned char>(c))) rights += static_cast<char>(std::toupper(c));
    for (char c : castling)
        if (std::isupper(static_cast<unsigned char>(c))) rights += static_cast<char>(std::tolower(c));
    if (rights.empty()) rights = "-";
    if (ep != "-") ep[1] = static_cast<char>('9' - ep[1] + '0');
    return out + (stm == "w" ? " b " : " w ") + rights + " " + ep;
}

struct scored_fen {
    const char* fen;
    int expected;
};

// A pair of positions that differ in one term; the delta is score(b) - score(a).
struct term_pair {
    const char* term;
    const char* a;
    int score_a;
    const char* b;
    int score_b;
    int delta;
};

void expect_pairs(const std::vector<term_pair>& pairs) {
    for (const term_pair& p : pairs) {
        const int a = eval_fen(p.a);
        const int b = eval_fen(p.b);
        EXPECT_EQ(a, p.score_a) << p.term << ": " << p.a;
        EXPECT_EQ(b, p.score_b) << p.term << ": " << p.b;
        EXPECT_EQ(b - a, p.delta) << p.term << ": " << p.a << " -> " << p.b;
    }
}

}  // namespace

// ---------------------------------------------------------------- documented values

TEST(Evaluation, StartPositionIsLevelForEitherSide) {
    EXPECT_EQ(eval_fen(START_FEN), 0);
    EXPECT_EQ(eval_fen("rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR b KQkq -"), 0);
}

TEST(Evaluation, KingPawnAdvanceCostsTheShelter) {
    // e2e4: the pawn gains 10 from its table, the f1 king's e-file own shelter part falls from +5 to -30.
    set_position(START_FEN);
    ASSERT_TRUE(play_move("e2e4"));
    EXPECT_EQ(side, DARK);
    EXPECT_EQ(evaluate(-INFINITE_SCORE, INFINITE_SCORE), 25);
    takeback(game_position);
    EXPECT_EQ(evaluate(-INFINITE_SCORE, INFINITE_SCORE), 0);
}

TEST(Evaluation, KingAndPawnAgainstKing) {
    // Pawn 100; e2 pawn: table 0, isolated -20, passed (7-6)*20 = +20; both kings endgame 30.
    EXPECT_EQ(eval_fen("4k5/10/10/10/10/10/4P5/4K5 w - -"), 100);
}

TEST(Evaluation, LazyExitBoundsAreStrict) {
    set_position(START_FEN);
    EXPECT_EQ(evaluate(151, INFINITE_SCORE), 151);
    EXPECT_EQ(evaluate(-INFINITE_SCORE, -151), -151);
    EXPECT_EQ(evaluate(150, INFINITE_SCORE), 0);
    EXPECT_EQ(evaluate(-INFINITE_SCORE, -150), 0);
}

TEST(Evaluation, ArchbishopAndChancellorCountOnlyByMaterial) {
    // Both sides have 1475 of pieces, so both kings read the shelter score (f1/f8, files e..g, all -80):
    // -240 * 11474 / 14399 = -191 each. d5: 9 - 20 + 80 = 69; c5: 4 - 20 + 60 = 44. Score 69 - 44 = 25.
    set_position("1a3k2c1/10/10/2pP6/10/10/10/1A3K2C1 w - c6");
    EXPECT_EQ(evaluate(-INFINITE_SCORE, INFINITE_SCORE), 25);
    ASSERT_TRUE(play_move("b1c3"));  // archbishop jump: nothing but the side to move changes
    EXPECT_EQ(evaluate(-INFINITE_SCORE, INFINITE_SCORE), -25);
    ASSERT_TRUE(play_move("i8i4"));  // chancellor slide
    EXPECT_EQ(evaluate(-INFINITE_SCORE, INFINITE_SCORE), 25);
}

TEST(Evaluation, KnownPositions) {
    const std::vector<scored_fen> cases = {
        {"r1bqckabnr/pppp1ppppp/2n7/4p5/4P5/5N4/PPPP1PPPPP/RNBQCKAB1R w KQkq -", 11},
        {"r7kr/p1p1C2ppp/n3b2n2/1p1p1pP3/5PP3/7P1P/PPN1PQ1K2/R1c5NR w - -", 413},
        {"1a3k2c1/10/10/2pP6/10/10/10/1A3K2C1 w - c6", 25},
        {"rnb1ck1bnr/1pppqap3/p5p3/4p2p1p/7P2/3P1C4/PPP1PPP1PP/RNBQ2KBNR w k -", -513},
    };
    for (const scored_fen& c : cases) EXPECT_EQ(eval_fen(c.fen), c.expected) << c.fen;
}

// ---------------------------------------------------------------- single terms

TEST(EvaluationTerms, TropismAndRookFileDistance) {
    EXPECT_EQ(king_tropism(sq("e4"), sq("e5")), 6);
    EXPECT_EQ(king_tropism(sq("e4"), sq("f4")), 6);
    EXPECT_EQ(king_tropism(sq("e4"), sq("f5")), 4);
    EXPECT_EQ(king_tropism(sq("a8"), sq("j1")), -24);
    EXPECT_EQ(rook_king_file_bonus(sq("a1"), sq("j8")), 0);    // 9 files
    EXPECT_EQ(rook_king_file_bonus(sq("b4"), sq("j8")), 0);    // 8 files
    EXPECT_EQ(rook_king_file_bonus(sq("c4"), sq("j8")), -15);  // 7 files
    EXPECT_EQ(rook_king_file_bonus(sq("j1"), sq("a8")), 0);
    EXPECT_EQ(rook_king_file_bonus(sq("e2"), sq("e8")), 20);

    // The same through evaluate: LIGHT rook on rank 4 (open file 15), DARK king j8 (endgame, read at j1: 0),
    // LIGHT king e1 30. Score 475 + 15 + 30 + distance term.
    const int by_file[FILES] = {0, 0, -15, -13, -11, -9, -7, -5, 15, 20};
    for (int f = 0; f < FILES; ++f) {
        std::string rank4 = (f ? std::to_string(f) : "") + "R" + (f < 9 ? std::to_string(9 - f) : "");
        const std::string fen = "9k/10/10/10/" + rank4 + "/10/10/4K5 w - -";
        EXPECT_EQ(eval_fen(fen), 520 + by_file[f]) << fen;
    }
}

// Structure scores of single pawns on set-up positions.
TEST(EvaluationTerms, PawnStructureRules) {
    struct pawn_case {
        const char* fen;
        const char* square;
        int color;
        int expected;
    };
    const std::vector<pawn_case> cases = {
        // Doubled and isolated: LIGHT takes both penalties, DARK only the doubled one.
        {"4k5/10/4p5/10/4P5/4P5/10/4K5 w - -", "e4", LIGHT, 10 - 35},  // blocked by e6
        {"4k5/10/4p5/10/4P5/4P5/10/4K5 w - -", "e3", LIGHT, 1 - 20},   // rear-most: isolated only
        {"4k5/10/4p5/4p5/10/4P5/10/4K5 w - -", "e5", DARK, 10 - 15},   // read at e4; blocked by e3
        {"4k5/10/4p5/4p5/10/4P5/10/4K5 w - -", "e6", DARK, 1 - 20},
        // Doubled and backward (d5 and f5 further on): LIGHT -23 in all; passed 60.
        {"4k5/10/10/3P1P4/4P5/4P5/10/4K5 w - -", "e4", LIGHT, 10 - 23 + 60},
        // The mirrored DARK pawn is doubled only.
        {"4k5/10/4p5/4p5/3p1p4/10/10/4K5 w - -", "e5", DARK, 10 - 15 + 60},
        // Backward without doubling, and its DARK twin.
        {"4k5/10/10/3P1P4/4P5/10/10/4K5 w - -", "e4", LIGHT, 10 - 8 + 60},
        {"4k5/10/10/4p5/3p1p4/10/10/4K5 w - -", "e5", DARK, 10 - 8 + 60},
        // A neighbour level with the pawn is not backward-making: d4 beside e4.
        {"4k5/10/10/10/3PP5/10/10/4K5 w - -", "e4", LIGHT, 10 + 60},
        // Passed: an enemy pawn level on a neighbouring file or behind does not stop it (isolated e4: 10 - 20).
        {"4k5/10/10/10/3pP5/10/10/4K5 w - -", "e4", LIGHT, 10 - 20 + 60},
        {"4k5/10/10/10/4P5/5p4/10/4K5 w - -", "e4", LIGHT, 10 - 20 + 60},
        {"4k5/10/10/3p6/4P5/10/10/4K5 w - -", "e4", LIGHT, 10 - 20},  // ahead on a neighbouring file
        {"4k5/10/4p5/10/4P5/10/10/4K5 w - -", "e4", LIGHT, 10 - 20},  // ahead on its own file
        {"4k5/10/10/10/10/10/3p6/4K5 w - -", "d2", DARK, 15 - 20 + 120},  // read at d7; row 6 * 20
        {"4k5/10/10/3Pp5/10/10/10/4K5 w - -", "e5", DARK, 10 - 20 + 60},  // LIGHT d5 level with it
        {"4k5/10/10/4p5/3P6/10/10/4K5 w - -", "e5", DARK, 10 - 20},       // LIGHT d4 ahead of it
    };
    for (const pawn_case& c : cases) {
        set_position(c.fen);
        const int s = sq(c.square);
        EXPECT_EQ(c.color == LIGHT ? light_pawn_score(s) : dark_pawn_score(s), c.expected)
            << c.fen << " " << c.square;
    }
}

// Each file's shelter on one position whose pawns cover every row of both parts of the shelter table.
TEST(EvaluationTerms, FileShelterOfEachSide) {
    // LIGHT pawns a2 b3 c4 d5 e6 f7, DARK pawns a5 b7 h2 i3 j4.
    set_position("9k/1p3P4/4P5/p2P6/2P6p/1P6p1/P6p2/K9 w - -");
    // LIGHT: own part by row 6..0 = +5 -20 -30 -31 -32 -35 -50; enemy part by DARK row 7..4 = -30 -25 -20 -10, else 0.
    const int light[FILES] = {5 + 0, -20 + 0, -30 - 30, -31 - 30, -32 - 30, -35 - 30, -50 - 30, -50 - 25, -50 - 20, -50 - 10};
    // DARK: own part by DARK row 1..7 = +5 -20 -30 -31 -32 -35 -50 (a5 row 3, b7 row 1, h2 row 6, i3 row 5,
    // j4 row 4); enemy part by LIGHT row 0..3 = -30 -25 -20 -10, else 0.
    const int dark[FILES] = {-30 + 0, 5 + 0, -50 + 0, -50 - 10, -50 - 20, -50 - 25, -50 - 30, -35 - 30, -32 - 30, -31 - 30};
    for (int f = 0; f < FILES; ++f) {
        EXPECT_EQ(light_file_shelter(f), light[f]) << "file " << f;
        EXPECT_EQ(dark_file_shelter(f), dark[f]) << "file " << f;
    }
}

// ---------------------------------------------------------------- hand-computed positions, by term

TEST(EvaluationPositions, PiecesInTheEndgame) {
    expect_pairs({
        // LIGHT knight, both squares 4 steps from e8 (tropism 8 - 8 = 0): c6 table 5, g6 table 2.
        {"knight table", "4k5/10/2N7/10/10/10/10/4K5 w - -", 250 + 5, "4k5/10/6N3/10/10/10/10/4K5 w - -", 250 + 2, -3},
        // DARK knight, 4 steps from e1: c3 read at c6 = 5, g3 read at g6 = 2 (unmirrored g3 would be 8).
        {"knight table, DARK", "4k5/10/10/10/10/2n7/10/4K5 b - -", 255, "4k5/10/10/10/10/6n3/10/4K5 b - -", 252, -3},
        // LIGHT queen 7 steps from e8 (tropism -6): a5 table 0, i5 table -8.
        {"queen table", "4k5/10/10/Q9/10/10/10/4K5 w - -", 875 - 6, "4k5/10/10/8Q1/10/10/10/4K5 w - -", 875 - 6 - 8, -8},
        // DARK queen 7 steps from e1: c6 read at c3 = 5, g6 read at g3 = 8.
        {"queen table, DARK", "4k5/10/2q7/10/10/10/10/4K5 b - -", 875 - 1, "4k5/10/6q3/10/10/10/10/4K5 b - -", 875 + 2, 3},
        // DARK king i8 (endgame, read at i1: 10). Knight a5: 11 steps, tropism -14, table 0; h5: 4 steps, 0, table 0.
        {"king tropism", "8k1/10/10/N9/10/10/10/4K5 w - -", 250 - 14 + 30 - 10, "8k1/10/10/7N2/10/10/10/4K5 w - -",
         250 + 30 - 10, 14},
        // Bishop c3 15, d3 5; the DARK bishop on c6 / d6 reads c3 / d3.
        {"bishop table", "4k5/10/10/10/10/2B7/10/4K5 w - -", 315, "4k5/10/10/10/10/3B6/10/4K5 w - -", 305, -10},
        {"bishop table, DARK", "4k5/10/2b7/10/10/10/10/4K5 b - -", 315, "4k5/10/3b6/10/10/10/10/4K5 b - -", 305, -10},
        // Only the king moves: endgame table h2 25, h7 35; DARK e8 reads e1 = 30.
        {"endgame table", "4k5/10/10/10/10/10/7K2/10 w - -", -5, "4k5/7K2/10/10/10/10/10/10 w - -", 5, 10},
        // DARK king h8 reads h1 = 15, on h1 it reads h8 = 25; LIGHT e1 30.
        {"endgame table, DARK", "7k2/10/10/10/10/10/10/4K5 b - -", -15, "10/10/10/10/10/10/10/4K2k2 b - -", -5, 10},
    });
    // The score is the side to move's: the DARK knight position from LIGHT's side.
    EXPECT_EQ(eval_fen("4k5/10/10/10/10/2n7/10/4K5 w - -"), -255);
}

TEST(EvaluationPositions, RookFiles) {
    // LIGHT pawn d2 (0 - 20 isolated + 20 passed = 0), DARK pawn g7 (read at g2: 0 - 20 + 20 = 0), material +475.
    // Rook term = file (open 15, half-open 10, own pawn 0) + seventh rank 20 + distance to e8 (2 files -5, 1 file 15).
    expect_pairs({
        // c1: open 15 - 5 = 10; g1: half-open (g7) 10 - 5 = 5.
        {"open to half-open", "4k5/6p3/10/10/10/10/3P6/2R1K5 w - -", 485, "4k5/6p3/10/10/10/10/3P6/4K1R3 w - -", 480, -5},
        // d1: own pawn 0 + 15; f1: open 15 + 15.
        {"own pawn to open", "4k5/6p3/10/10/10/10/3P6/3RK5 w - -", 490, "4k5/6p3/10/10/10/10/3P6/4KR4 w - -", 505, 15},
        // c6: 15 - 5; c7: 15 + 20 - 5.
        {"seventh rank", "4k5/6p3/2R7/10/10/10/3P6/4K5 w - -", 485, "4k5/2R3p3/10/10/10/10/3P6/4K5 w - -", 505, 20},
        // The DARK rooks of the mirrored set-up (DARK pawn d7, LIGHT pawn g2, distance to e1).
        {"open to half-open, DARK", "2r1k5/3p6/10/10/10/10/6P3/4K5 b - -", 485, "4k1r3/3p6/10/10/10/10/6P3/4K5 b - -", 480, -5},
        {"own pawn to open, DARK", "3rk5/3p6/10/10/10/10/6P3/4K5 b - -", 490, "4kr4/3p6/10/10/10/10/6P3/4K5 b - -", 505, 15},
        {"second rank, DARK", "4k5/3p6/10/10/10/2r7/6P3/4K5 b - -", 485, "4k5/3p6/10/10/10/10/2r3P3/4K5 b - -", 505, 20},
    });
}

TEST(EvaluationPositions, PawnStructure) {
    expect_pairs({
        // e3: 1 - 20 (isolated), e6 read at e3: 1 - 20; neither passed. e4: 10 - 20.
        {"pawn table", "4k5/10/4p5/10/10/4P5/10/4K5 w - -", -19 + 19, "4k5/10/4p5/10/4P5/10/10/4K5 w - -", -10 + 19, 9},
        // DARK e6 -> e5 reads e3 -> e4: 1 -> 10.
        {"pawn table, DARK", "4k5/10/4p5/10/10/4P5/10/4K5 w - -", 0, "4k5/10/10/4p5/10/4P5/10/4K5 w - -", -19 + 10, -9},
        // +200. c5: 6 - 20 + 80, h3: 2 - 20 + 40. Then c3 (2 - 20 + 40) makes c5 doubled: 6 - 15 - 20 + 80.
        {"doubled", "4k5/10/10/2P7/10/7P2/10/4K5 w - -", 200 + 66 + 22, "4k5/10/10/2P7/10/2P7/10/4K5 w - -", 200 + 51 + 22,
         -15},
        // DARK c4 (read at c5) and h6 / c6 (read at h3 / c3): the doubled c4 takes -15 in place of isolated -20.
        {"doubled, DARK", "4k5/10/7p2/10/2p7/10/10/4K5 b - -", 200 + 66 + 22, "4k5/10/2p7/10/2p7/10/10/4K5 b - -",
         200 + 71 + 22, 5},
        // b4 3 + 60 and c4 4 + 60 support each other; b4 and h4 are both isolated (-20 each).
        {"isolated", "4k5/10/10/10/1PP7/10/10/4K5 w - -", 200 + 63 + 64, "4k5/10/10/10/1P5P2/10/10/4K5 w - -", 200 + 43 + 44,
         -40},
        // +400. b5 4 + 80, c5 6, e5 12, f5 12 + 80 (c5 and e5 not passed: DARK d7); DARK d7 read at d2: 0 - 20.
        // d4: 12 - 8 (c5 and e5 both further on), not passed; d6: 12, not backward, not passed.
        {"backward", "4k5/3p6/10/1PP1PP4/3P6/10/10/4K5 w - -", 400 + 84 + 6 + 4 + 12 + 92 + 20,
         "4k5/3p6/3P6/1PP1PP4/10/10/10/4K5 w - -", 400 + 84 + 6 + 12 + 12 + 92 + 20, 8},
        // +100. d4: 12 - 20, stopped by e5; f4: 8 - 20, stopped by e5; DARK e5 read at e4: 10 - 20, stopped by f4.
        // d6: 12 - 20 + (7 - 2) * 20, e5 is behind it.
        {"passed", "4k5/10/10/4p5/3P1P4/10/10/4K5 w - -", 100 - 8 - 12 + 10, "4k5/10/3P6/4p5/5P4/10/10/4K5 w - -",
         100 + 92 - 12 + 10, 100},
    });
}

// The LIGHT king's shelter against DARK's full piece material (14399: king, four archbishops a8..d8 and six bishops
// on c7 e7 f7 h7 b6 i6, all read at bishop-table zeros), so the scale factor is exactly 1. DARK's king f8 reads the
// endgame table (f1: 30). Score = 9999 - 14399 - 30 + pawns + LIGHT king term = -4430 + pawns + king term.
// With no pawns a shelter file counts own -50 and enemy -30.
TEST(EvaluationPositions, KingShelter) {
    expect_pairs({
        // b1 30 and c1 40, both over files a..d: 4 * -80.
        {"safety table", "aaaa1k4/2b1bb1b2/1b6b1/10/10/10/10/1K8 w - -", -4430 + 30 - 320,
         "aaaa1k4/2b1bb1b2/1b6b1/10/10/10/10/2K7 w - -", -4430 + 40 - 320, 10},
        // c2 (-20) counts files a..d, d2 (-20) only c, d, e.
        {"file choice a-d", "aaaa1k4/2b1bb1b2/1b6b1/10/10/10/2K7/10 w - -", -4430 - 20 - 320,
         "aaaa1k4/2b1bb1b2/1b6b1/10/10/10/3K6/10 w - -", -4430 - 20 - 240, 80},
        // King c1, pawn +100 scoring 0 - 20 + 20 either way: on g2 it is off the shelter files, on d2 it lifts the
        // d-file own part from -50 to +5.
        {"own part", "aaaa1k4/2b1bb1b2/1b6b1/10/10/10/6P3/2K7 w - -", -4430 + 100 + 40 - 320,
         "aaaa1k4/2b1bb1b2/1b6b1/10/10/10/3P6/2K7 w - -", -4430 + 100 + 40 - 240 + 5 - 30, 55},
        // King c1, LIGHT d2 (0 - 20, not passed); DARK d3 or d5 read at d6 or d4: 12 - 20 either way.
        // Enemy part of the d-file: DARK pawn on row 5 -20, on row 3 0.
        {"enemy part", "aaaa1k4/2b1bb1b2/1b6b1/10/10/3p6/3P6/2K7 w - -", -4430 - 20 + 8 + 40 - 240 + 5 - 20,
         "aaaa1k4/2b1bb1b2/1b6b1/3p6/10/10/3P6/2K7 w - -", -4430 - 20 + 8 + 40 - 240 + 5 + 0, 20},
        // Pawns +200: h2 0 - 20 + 20, j3 -1 - 20 + 40. Kings i2 and j2 (-20) count files h, i, j: h +5 - 30,
        // i -80, j -20 - 30.
        {"file choice h-j", "aaaa1k4/2b1bb1b2/1b6b1/10/10/9P/7PK1/10 w - -", -4430 + 219 - 20 - 155,
         "aaaa1k4/2b1bb1b2/1b6b1/10/10/9P/7P1K/10 w - -", -4430 + 219 - 20 - 155, 0},
        // King g2 (-20) counts f, g, h instead: -80 - 80 - 25.
        {"file choice three around", "aaaa1k4/2b1bb1b2/1b6b1/10/10/9P/7PK1/10 w - -", -4386,
         "aaaa1k4/2b1bb1b2/1b6b1/10/10/9P/6KP2/10 w - -", -4430 + 219 - 20 - 185, -30},
        // King j1 (30), same files as j2.
        {"safety table j1", "aaaa1k4/2b1bb1b2/1b6b1/10/10/9P/7P1K/10 w - -", -4386,
         "aaaa1k4/2b1bb1b2/1b6b1/10/10/9P/7P2/9K w - -", -4430 + 219 + 30 - 155, 50},
    });
}

// The shelter score scales with the enemy's piece material, dividing with truncation toward zero.
TEST(EvaluationPositions, ShelterScaling) {
    // King b1 without pawns: s = 30 - 320 = -290 against the DARK set-up of KingShelter.
    // Three archbishops (13749): -290 * 13749 / 14399 = -276.9 -> -276; score 9999 - 276 - 13749 - 30.
    EXPECT_EQ(eval_fen("aaa2k4/2b1bb1b2/1b6b1/10/10/10/10/1K8 w - -"), 9999 - 276 - 13779);
    // Five archbishops (15049), as after a promotion: -290 * 15049 / 14399 = -303.1 -> -303.
    EXPECT_EQ(eval_fen("aaaaak4/2b1bb1b2/1b6b1/10/10/10/10/1K8 w - -"), 9999 - 303 - 15079);

    // A real promotion. King j1 (30) over files h..j: s = 30 - 240 = -210.
    // Before, DARK to move, DARK at 14399: b2 reads b7 6, isolated -20, passed 6 * 20 -> 106.
    // Score 14399 + 100 + 106 + 30 - (9999 - 210) = 4846.
    set_position("aaaa1k4/2b1bb1b2/1b6b1/10/10/10/1p8/9K b - -");
    EXPECT_EQ(evaluate(-INFINITE_SCORE, INFINITE_SCORE), 4846);
    // After b2b1a, LIGHT to move, DARK at 15049: -210 * 15049 / 14399 = -219.5 -> -219.
    ASSERT_TRUE(play_move("b2b1a"));
    EXPECT_EQ(piece_material[DARK], 15049);
    EXPECT_EQ(evaluate(-INFINITE_SCORE, INFINITE_SCORE), 9999 - 219 - 15079);
    EXPECT_EQ(light_king_score(sq("j1")), -219);
}

// The enemy's pieces other than its king decide between the endgame table and the shelter; pawns do not count.
TEST(EvaluationPositions, EndgameSwitch) {
    // DARK: king f8 (endgame, f1 30), rooks a8 (open 15, 4 files from e1: -9) and j8 (15, 5 files: -11), pawns d7
    // and e7 (each read at rank 2: 0, passed +20), so DARK = 9999 + pieces + 200 + 40 + 10 + 30 + third piece term.
    // LIGHT king e1: endgame 30, or shelter -15 + d (-50 + 0) + e (-50 + 0) + f (-50 - 30) = -195, scaled.
    const std::vector<scored_fen> cases = {
        // Rooks and knight 1200: endgame. Knight b8: 10 steps from e1 (-12), read at b1 (-8).
        {"rn3k3r/3pp5/10/10/10/10/10/4K5 w - -", 10029 - (9999 + 1200 + 200 + 40 + 10 + 30 - 20)},
        // Rooks and bishop 1250: shelter, -195 * 11249 / 14399 = -152.3 -> -152. Bishop b8 read at b1: -10.
        {"rb3k3r/3pp5/10/10/10/10/10/4K5 w - -", 9999 - 152 - (9999 + 1250 + 200 + 40 + 10 + 30 - 10)},
        // Rook and three knights 1225: shelter, -195 * 11224 / 14399 = -152.0 -> -152. Knights b8 -12 - 8,
        // c8 -10 - 6, d8 -8 - 5; only the a8 rook (6).
        {"rnnn1k4/3pp5/10/10/10/10/10/4K5 w - -", 9999 - 152 - (9999 + 1225 + 200 + 40 + 6 + 30 - 20 - 16 - 13)},
    };
    for (const scored_fen& c : cases) EXPECT_EQ(eval_fen(c.fen), c.expected) << c.fen;
}

// ---------------------------------------------------------------- color-mirrored twins

// The tables are read at the mirrored square for DARK, so a twin scores the same except where the rules
// themselves differ: a doubled DARK pawn skips the isolated and backward tests.
TEST(EvaluationMirror, TwinsDifferOnlyByTheDoubledPawnRule) {
    struct twin {
        const char* fen;
        int score;
        int mirror_minus_original;
    };
    const std::vector<twin> twins = {
        // Doubled isolated c5 (-35) becomes doubled c4 (-15): +20. Scores 273 and 293.
        {"4k5/10/10/2P7/10/2P7/10/4K5 w - -", 273, 20},
        // Tripled isolated e4 e3 e2: 300 + (10 - 35 + 60) + (1 - 35 + 40) + (0 - 20 + 20) = 341. The DARK twin's two
        // front pawns lose 15 each instead of 35: +40.
        {"4k5/10/10/10/4P5/4P5/4P5/4K5 w - -", 341, 40},
        // Knights on squares whose table differs between rank 3 and rank 6, and a doubled backward pawn.
        // LIGHT: N g3 tropism -6 (7 steps from e8) + 8; pawns d5 9 + 80, e4 10 - 15 - 8 + 60, e3 1 - 8 + 40,
        // f5 12 + 80 = 261. DARK: N i6 tropism -10 (9 steps from e1) + i3 -13. Score 400 + 2 + 261 + 23 = 686.
        // The twin's doubled e5 is not backward: +8.
        {"4k5/10/8n1/3P1P4/4P5/4P1N3/10/4K5 w - -", 686, 8},
        // Both kings in the shelter regime against two chancellors (11649), factor 11649/14399.
        // LIGHT c1: 40 + a (-50 - 30) + b (b2: +5 - 30) + c (-80) + d (d3: -20 - 30) = -195 -> -157.
        // DARK i8 (read at i1 40) + h (h7: +5 - 30) + i (i6: -20 - 30) + j (j7: +5 - 30) = -60 -> -48.
        // LIGHT pawns: b3 2 - 15 - 20 + 40, b2 0 - 20 + 20, d3 3 - 20 + 40 = 30.
        // DARK pawns: h7 read at h2 0 - 8 (backward) + 20, i6 read at i3 2 + 40, j7 0 - 8 + 20 = 66.
        // Score (300 + 30 - 157) - (300 + 66 - 48) = -145; the twin's doubled b6 is not isolated: +20.
        {"cc6k1/7p1p/8p1/10/10/1P1P6/1P8/2K1C2C2 w - -", -145, 20},
        // Kings in the endgame on squares whose table differs between rank 7 and rank 2: h7 35, c2 (read at c7) 25.
        {"10/7K2/10/10/10/10/2k7/10 w - -", 10, 0},
        // The shelter switch of the DARK king, and the DARK rooks: as their LIGHT originals.
        {"rb3k3r/3pp5/10/10/10/10/10/4K5 w - -", -1672, 0},
        {"4k5/6p3/10/10/10/10/3P6/2R1K5 w - -", 485, 0},
        {"4k5/2R3p3/10/10/10/10/3P6/4K5 w - -", 505, 0},
    };
    for (const twin& t : twins) {
        const std::string mirrored = mirror_fen(t.fen);
        const int original = eval_fen(t.fen);
        const int twin_score = eval_fen(mirrored);
        EXPECT_EQ(original, t.score) << t.fen;
        EXPECT_EQ(twin_score - original, t.mirror_minus_original) << t.fen << " -> " << mirrored;
    }
    EXPECT_EQ(mirror_fen("1a3k2c1/10/10/2pP6/10/10/10/1A3K2C1 w Kq c6"), "1a3k2c1/10/10/10/2Pp6/10/10/1A3K2C1 b Qk c3");
}

// The king scores of the shelter twin, read directly.
TEST(EvaluationMirror, KingScoresOfTheShelterTwin) {
    set_position("cc6k1/7p1p/8p1/10/10/1P1P6/1P8/2K1C2C2 w - -");
    EXPECT_EQ(light_king_score(sq("c1")), -157);
    EXPECT_EQ(dark_king_score(sq("i8")), -48);
    set_position(mirror_fen("cc6k1/7p1p/8p1/10/10/1P1P6/1P8/2K1C2C2 w - -"));
    EXPECT_EQ(dark_king_score(sq("c8")), -157);
    EXPECT_EQ(light_king_score(sq("i1")), -48);
}

// ---------------------------------------------------------------- pawn hash table

namespace {

pawn_hash_entry& entry_for(uint64_t key) { return pawnhashtable[static_cast<uint32_t>(key) & pawn_hash_mask]; }

bool probe_at(uint64_t key, int& light, int& dark) {
    pawn_dynhash = key;
    return probe_pawn_hash(light, dark) != 0;
}

void store_at(uint64_t key, int light, int dark) {
    pawn_dynhash = key;
    store_pawn_hash(light, dark);
}

}  // namespace

TEST(PawnHash, NoPawnsHitTheClearedEntry) {
    set_position("4k5/10/10/10/10/10/10/4K5 w - -");
    EXPECT_EQ(pawn_dynhash, 0u);
    int light = 99, dark = 99;
    EXPECT_EQ(probe_pawn_hash(light, dark), 1);
    EXPECT_EQ(light, 0);
    EXPECT_EQ(dark, 0);
}

TEST(PawnHash, StoreThenProbe) {
    set_position(START_FEN);
    const uint64_t key = 0x9E3779B97F4A7C16ull;
    int light = 99, dark = 99;
    EXPECT_FALSE(probe_at(key, light, dark));
    EXPECT_EQ(light, 99);  // a miss leaves the outputs alone
    EXPECT_EQ(dark, 99);
    store_at(key, -37, -140);
    EXPECT_TRUE(probe_at(key, light, dark));
    EXPECT_EQ(light, -37);
    EXPECT_EQ(dark, -140);
    store_at(key, 412, 5);
    EXPECT_TRUE(probe_at(key, light, dark));
    EXPECT_EQ(light, 412);
    EXPECT_EQ(dark, 5);
    set_position(START_FEN);
}

TEST(PawnHash, KeysAgreeingInBitsOneToNineteenShareAnEntry) {
    set_position(START_FEN);
    const uint64_t a = 0x00000005000ABCD2ull;
    const uint64_t b = a ^ 1ull ^ (1ull << 20) ^ (1ull << 45);  // differs only outside bits 1..19
    const uint64_t c = a ^ (1ull << 1);                         // differs in bit 1: another entry
    ASSERT_EQ(&entry_for(a), &entry_for(b));
    ASSERT_NE(&entry_for(a), &entry_for(c));
    int light = 0, dark = 0;
    store_at(a, 10, -20);
    store_at(c, 30, 40);
    store_at(b, -5, -6);
    EXPECT_FALSE(probe_at(a, light, dark));
    EXPECT_TRUE(probe_at(b, light, dark));
    EXPECT_EQ(light, -5);
    EXPECT_EQ(dark, -6);
    EXPECT_TRUE(probe_at(c, light, dark));
    EXPECT_EQ(light, 30);
    store_at(a, 1, 2);
    EXPECT_FALSE(probe_at(b, light, dark));
    EXPECT_TRUE(probe_at(a, light, dark));
    EXPECT_EQ(light, 1);
    EXPECT_EQ(dark, 2);
    set_position(START_FEN);
}

TEST(PawnHash, OddEntriesStayZero) {
    set_position(START_FEN);
    // Evaluate every position two plies from the start, then store under many random keys.
    const int first = move_top;
    generate_moves_unscored(game_position);
    const int end = move_top;
    for (int i = first; i < end; ++i) {
        if (!makemove(game_position, move_stack[i].m)) continue;
        const int reply_first = move_top;
        generate_moves_unscored(game_position);
        const int reply_end = move_top;
        for (int j = reply_first; j < reply_end; ++j) {
            if (!makemove(game_position, move_stack[j].m)) continue;
            evaluate(-INFINITE_SCORE, INFINITE_SCORE);
            takeback(game_position);
        }
        move_top = reply_first;
        takeback(game_position);
    }
    move_top = first;
    std::mt19937_64 random_keys(7);
    for (int i = 0; i < 100000; ++i) store_at(random_keys(), -1, 1);
    int odd_used = 0;
    int even_used = 0;
    for (uint32_t i = 0; i < PAWN_HASH_ENTRIES; ++i) {
        const pawn_hash_entry& e = pawnhashtable[i];
        const bool used = e.key != 0 || e.light_score != 0 || e.dark_score != 0;
        (i % 2 ? odd_used : even_used) += used;
    }
    EXPECT_EQ(odd_used, 0);
    EXPECT_GT(even_used, 50000);
    set_position(START_FEN);
}

TEST(PawnHash, EvaluateStoresAndReusesPawnSums) {
    // The backward-pawn position: LIGHT sum 198, DARK sum -20, score 618.
    const char* fen = "4k5/3p6/10/1PP1PP4/3P6/10/10/4K5 w - -";
    set_position(fen);
    int light = 0, dark = 0;
    ASSERT_NE(pawn_dynhash, 0u);
    EXPECT_EQ(probe_pawn_hash(light, dark), 0);
    // A lazy exit returns before the probe and stores nothing.
    EXPECT_EQ(evaluate(INFINITE_SCORE, INFINITE_SCORE), INFINITE_SCORE);
    EXPECT_EQ(probe_pawn_hash(light, dark), 0);

    EXPECT_EQ(evaluate(-INFINITE_SCORE, INFINITE_SCORE), 618);
    ASSERT_EQ(probe_pawn_hash(light, dark), 1);
    EXPECT_EQ(light, 198);
    EXPECT_EQ(dark, -20);
    EXPECT_EQ(evaluate(-INFINITE_SCORE, INFINITE_SCORE), 618);
    // The second evaluation reads the cached sums rather than recomputing them.
    store_pawn_hash(light + 7, dark - 3);
    EXPECT_EQ(evaluate(-INFINITE_SCORE, INFINITE_SCORE), 618 + 10);
    set_position(fen);
    EXPECT_EQ(evaluate(-INFINITE_SCORE, INFINITE_SCORE), 618);
}

// ---------------------------------------------------------------- positions without a king

TEST(Evaluation, PositionsWithoutAKingStillEvaluate) {
    const std::vector<std::string> fens = {
        "10/10/10/10/10/10/10/4K5 w - -",
        "10/10/10/10/10/10/10/4K5 b - -",
        "rnq1k1qnr1/pppp6/10/10/10/10/6PPPP/RNQ3QNR1 w - -",
        "rnq1k1qnr1/pppp6/10/10/10/10/6PPPP/RNQ3QNR1 b - -",
    };
    for (const std::string& fen : fens) {
        const int first = eval_fen(fen);
        EXPECT_EQ(evaluate(-INFINITE_SCORE, INFINITE_SCORE), first) << fen;
        EXPECT_EQ(eval_fen(fen), first) << fen;
    }
}
