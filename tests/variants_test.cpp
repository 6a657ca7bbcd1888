// The ten-file variants of the UCI mode beside gothic: perft figures pinned from Fairy-Stockfish, and
// castling, promotion and FEN text as the peers write them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "classic/perft.h"
#include "engine_setup.h"
#include "uci_position_fixture.h"
#include "front/uci_position.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/movegen.h"
#include "rules/notation.h"
#include "rules/position.h"

namespace {

// The index of a variant in the UCI table.
int variant_index(const char* name) {
    for (int v = 0; v < VARIANT_COUNT; ++v)
        if (std::strcmp(VARIANTS[v].name, name) == 0) return v;
    ADD_FAILURE() << "no variant " << name;
    return 0;
}

// Runs "position" in the variant with the words of `text`; returns the refusal, or "" when set up.
std::string position_in(const char* variant, const std::string& text) {
    current_variant = variant_index(variant);
    return position_command(text);
}

// Every test leaves gothic and its start on the board, as the other tests expect.
class Variants : public ::testing::Test {
protected:
    void SetUp() override { init_engine_once(); }
    void TearDown() override { ASSERT_EQ(position_in("gothic", "startpos"), ""); }
};

struct perft_case {
    const char* name;
    const char* variant;
    const char* position;  // the words of "position"
    int depth;
    uint64_t nodes;
};

void PrintTo(const perft_case& c, std::ostream* os) { *os << c.variant << " \"" << c.position << "\" depth " << c.depth; }

// Counts from Fairy-Stockfish ("go perft" with the same UCI_Variant) on the same positions.
const perft_case perft_cases[] = {
    // Embassy: the king on e castles to b (rook a to c) or h (rook j to g), not through attack.
    {"EmbassyStart", "embassy", "startpos", 4, 809539},
    {"EmbassyCastleFourWays", "embassy", "fen r3k4r/10/10/10/10/10/10/R3K4R w KQkq -", 4, 472725},
    {"EmbassyCastleFourWaysDark", "embassy", "fen r3k4r/10/10/10/10/10/10/R3K4R b KQkq -", 4, 472725},
    {"EmbassyCastleThroughC1AndG1Attacked", "embassy", "fen 4k5/10/10/10/10/4b5/10/R3K4R w KQ -", 4, 145592},
    {"EmbassyEnPassant", "embassy", "fen rnbqkcabnr/ppp1pppppp/10/3pP5/10/10/PPPP1PPPPP/RNBQKCABNR w KQkq d6", 3, 51549},
    // Janus: the king on e castles to b (rook a to c) or i (rook j to h); pawns promote to j, not c.
    {"JanusStart", "janus", "startpos", 4, 772074},
    {"JanusCastleFourWays", "janus", "fen r3k4r/10/10/10/10/10/10/R3K4R w KQkq -", 4, 472333},
    {"JanusCastleWithJanusPieces", "janus", "fen r3k3jr/pppppppppp/10/10/10/10/PPPPPPPPPP/RJ2K4R w KQkq -", 3, 23932},
    {"JanusPromotionsWithoutChancellor", "janus", "fen 4k5/P8p/10/10/10/10/p8P/4K5 w - -", 4, 19565},
    {"JanusEnPassant", "janus", "fen rjnbkqbnjr/ppp1pppppp/10/3pP5/10/10/PPPP1PPPPP/RJNBKQBNJR w KQkq d6", 3, 46806},
    // Caparandom: from any array the king ends on c or i, the rook on d or h.
    {"CaparandomStart", "caparandom", "startpos", 4, 805128},
    {"CaparandomArray", "caparandom", "fen nqncrkarbb/pppppppppp/10/10/10/10/PPPPPPPPPP/NQNCRKARBB w HEhe -", 4, 710513},
    {"CaparandomArrayEnPassant", "caparandom", "fen rnkqncarbb/pppp1ppppp/10/10/3Pp5/10/PPP1PPPPPP/RNKQNCARBB b HAha d3", 3, 37051},
    {"CaparandomKingOnItsTarget", "caparandom", "fen r1k6r/10/10/10/10/10/10/R1K6R w JAja -", 4, 463024},
    {"CaparandomKingAndRookSwapQueenSide", "caparandom", "fen 3k5r/10/10/10/10/10/10/2RK5R w JC -", 4, 146307},
    {"CaparandomKingAndRookSwapKingSide", "caparandom", "fen r6k2/10/10/10/10/10/10/R6KR1 w IA -", 4, 161088},
    {"CaparandomRookOnAttackedTarget", "caparandom", "fen 2rk5r/10/10/10/10/10/10/2RK5R w JCjc -", 4, 321532},
    {"CaparandomXFenRights", "caparandom", "fen 1r1k5r/pppppppppp/10/10/10/10/PPPPPPPPPP/1R1K5R w KQkq -", 3, 29148},
    {"CaparandomKingPathAttacked", "caparandom", "fen 2r1k5/10/10/10/10/10/10/RK8 w A -", 3, 1945},
    {"CaparandomRookShieldedTheTarget", "caparandom", "fen 4k5/10/10/10/10/10/10/qR2K5 w B -", 3, 1954},
};

class VariantPerft : public Variants, public ::testing::WithParamInterface<perft_case> {};

TEST_P(VariantPerft, MatchesFairyStockfish) {
    const perft_case& c = GetParam();
    ASSERT_EQ(position_in(c.variant, c.position), "");
    EXPECT_EQ(perft(c.depth, PERFT_PLAIN, 1), c.nodes);
}

INSTANTIATE_TEST_SUITE_P(Positions, VariantPerft, ::testing::ValuesIn(perft_cases),
                         [](const ::testing::TestParamInfo<perft_case>& p) { return p.param.name; });

struct played_case {
    const char* variant;
    const char* position;  // the words of "position", moves included
    const char* fen;       // the FEN after them, as Fairy-Stockfish prints it
};

// Castlings and promotions as the peers send them, and the FEN that follows as they print it.
const played_case played_cases[] = {
    {"embassy", "fen r3k4r/10/10/10/10/10/10/R3K4R w KQkq - moves e1b1", "r3k4r/10/10/10/10/10/10/1KR6R b kq -"},
    {"embassy", "fen r3k4r/10/10/10/10/10/10/R3K4R w KQkq - moves e1h1 e8b8", "1kr6r/10/10/10/10/10/10/R5RK2 w - -"},
    {"janus", "fen r3k4r/10/10/10/10/10/10/R3K4R w KQkq - moves e1i1 e8b8", "1kr6r/10/10/10/10/10/10/R6RK1 w - -"},
    {"janus", "fen 4k5/P9/10/10/10/10/10/4K5 w - - moves a7a8j", "J3k5/10/10/10/10/10/10/4K5 b - -"},
    {"janus", "startpos moves b1c3", "rjnbkqbnjr/pppppppppp/10/10/10/2J7/PPPPPPPPPP/R1NBKQBNJR b KQkq -"},
    {"caparandom", "startpos", "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w JAja -"},
    {"caparandom", "fen r1k6r/10/10/10/10/10/10/R1K6R w JAja - moves c1a1 c8a8", "2kr5r/10/10/10/10/10/10/2KR5R w - -"},
    {"caparandom", "fen 3k5r/10/10/10/10/10/10/2RK5R w JC - moves d1c1", "3k5r/10/10/10/10/10/10/2KR5R b - -"},
    {"caparandom", "fen r6k2/10/10/10/10/10/10/R6KR1 w IA - moves h1i1", "r6k2/10/10/10/10/10/10/R6RK1 b - -"},
    {"caparandom", "fen r6kr1/10/10/10/10/10/10/R6KR1 w KQkq - moves h1a1", "r6kr1/10/10/10/10/10/10/2KR4R1 b ia -"},
};

TEST_F(Variants, MovesAsThePeersSendThem) {
    for (const played_case& c : played_cases) {
        SCOPED_TRACE(std::string(c.variant) + " " + c.position);
        ASSERT_EQ(position_in(c.variant, c.position), "");
        EXPECT_EQ(current_fen(), c.fen);
    }
}

// Each legal move's text names that move again: castling in the variant's form, promotion letters
// the variant's own.
TEST_F(Variants, MoveTextReadsBack) {
    const struct {
        const char* variant;
        const char* position;
        const char* castle;
    } cases[] = {
        {"embassy", "fen r3k4r/10/10/10/10/10/10/R3K4R w KQkq -", "e1b1"},
        {"janus", "fen r3k4r/P9/10/10/10/10/10/R3K4R w KQ -", "e1i1"},
        {"caparandom", "fen r1k6r/10/10/10/10/10/10/R1K6R w JAja -", "c1a1"},
        {"caparandom", "fen r6kr1/10/10/10/10/10/10/R6KR1 w IAia -", "h1a1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + " " + c.position);
        ASSERT_EQ(position_in(c.variant, c.position), "");
        const int first = move_top;
        generate_moves_unscored(game_position);
        std::vector<move> moves;
        for (int i = first; i < move_top; ++i) moves.push_back(move_stack[i].m);
        move_top = first;
        bool castle_found = false;
        for (move m : moves) {
            const std::string text = uci_move_text(m);
            const int index = parse_coord_move(game_position, text.c_str());
            ASSERT_GE(index, 0) << text;
            EXPECT_EQ(move_stack[index].m, m) << text;
            castle_found |= text == c.castle && (move_bits(m) & MOVE_CASTLE);
        }
        EXPECT_TRUE(castle_found) << c.castle;
    }
}

// What each variant refuses: a piece it lacks, a promotion to it, a castling letter of no kind.
TEST_F(Variants, RefusesWhatTheVariantLacks) {
    EXPECT_EQ(position_in("janus", "fen 4k5/10/10/10/10/10/10/4K4C w - -"), "bad FEN: an unknown piece letter");
    EXPECT_EQ(position_in("janus", "fen 4k5/P9/10/10/10/10/10/4K5 w - - moves a7a8c"), "illegal move: a7a8c");
    EXPECT_EQ(position_in("gothic", "fen 4k5/P9/10/10/10/10/10/4K5 w - - moves a7a8j"), "illegal move: a7a8j");
    EXPECT_EQ(position_in("caparandom", "fen r4k3r/10/10/10/10/10/10/R4K3R w XQkq -"), "bad FEN: an unknown castling letter");
}

}  // namespace
