// The playing evaluation: the same for both colours (a position and its colour mirror score alike
// for the side to move), the same with and without the pawn cache, and a linear function of the
// weights through its trace, as the tuner uses it.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "engine_setup.h"
#include "play/eval_weights.h"
#include "play/evaluate.h"
#include "rules/game_position.h"
#include "rules/position.h"

namespace {

// The colour mirror of a four-field FEN: ranks reversed, colours swapped, side, rights and en
// passant square mirrored.
std::string mirror_fen(const std::string& fen) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t i = 0; i <= fen.size(); ++i)
        if (i == fen.size() || fen[i] == ' ') {
            fields.push_back(fen.substr(start, i - start));
            start = i + 1;
        }
    std::vector<std::string> ranks;
    start = 0;
    for (size_t i = 0; i <= fields[0].size(); ++i)
        if (i == fields[0].size() || fields[0][i] == '/') {
            ranks.push_back(fields[0].substr(start, i - start));
            start = i + 1;
        }
    auto swap_case = [](std::string s) {
        for (char& ch : s) ch = std::isupper(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch))
                                                                             : static_cast<char>(std::toupper(ch));
        return s;
    };
    std::string board;
    for (size_t i = ranks.size(); i-- > 0;) board += swap_case(ranks[i]) + (i > 0 ? "/" : "");
    std::string rights = fields[2] == "-" ? "-" : "";
    if (fields[2] != "-") {
        for (char ch : std::string("KQkq")) {
            const char from = std::isupper(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch))
                                                                           : static_cast<char>(std::toupper(ch));
            if (fields[2].find(from) != std::string::npos) rights += ch;
        }
    }
    std::string ep = fields[3];
    if (ep != "-") ep[1] = static_cast<char>('0' + (9 - (ep[1] - '0')));
    return board + " " + (fields[1] == "w" ? "b" : "w") + " " + rights + " " + ep;
}

const char* const POSITIONS[] = {
    "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -",
    "4k5/10/10/2P7/10/2P7/10/4K5 w - -",
    "r1bq1ka1nr/ppp1npp2p/3p3b2/3NpP2p1/QPP1P1p3/7P1N/PB1P2P1PP/R3CK1B1R w KQkq -",
    "2bc2r3/p6pkp/p1BPp2bp1/1Pq1P5/2P1C5/6p3/1QR4PPP/R7K1 b - -",
    "r3k5/ppbnp3pp/2p1q5/3pP5/3P6/2N1BP4/PPP3Qc1P/R2B1KRr2 w Q -",
    "10/5k4/10/3p6/3P6/10/4K5/10 w - -",
    "10/10/4k5/10/4P5/10/3CK5/9a w - -",
    "5k4/10/10/2pP6/10/10/10/5K4 w - c6",
    "5k4/3b6/10/10/10/10/5B4/5K4 w - -",
};

}  // namespace

TEST(PlayEval, AColourMirrorScoresAlikeForTheSideToMove) {
    auto cache = std::make_unique<play::pawn_cache>();
    cache->clear();
    for (const char* fen : POSITIONS) {
        set_position(fen);
        const int score = play::evaluate_position(game_position, *cache);
        const std::string mirrored = mirror_fen(fen);
        set_position(mirrored);
        EXPECT_EQ(play::evaluate_position(game_position, *cache), score) << fen << " against " << mirrored;
    }
}

// Weight by weight, whatever the weights: every count of a position is the negated count of its mirror.
TEST(PlayEval, EveryTermCountsTheSameForBothColours) {
    auto trace = std::make_unique<play::eval_trace>();
    auto mirror = std::make_unique<play::eval_trace>();
    for (const char* fen : POSITIONS) {
        set_position(fen);
        play::evaluate_with_trace(game_position, *trace);
        set_position(mirror_fen(fen));
        play::evaluate_with_trace(game_position, *mirror);
        EXPECT_EQ(trace->phase, mirror->phase) << fen;
        EXPECT_EQ(trace->scale, mirror->scale) << fen;
        int nonzero = 0;
        for (int i = 0; i < play::PARAM_COUNT; ++i) {
            ASSERT_EQ(trace->coefficient[i], -mirror->coefficient[i]) << fen << " weight " << i;
            nonzero += trace->coefficient[i] != 0 ? 1 : 0;
        }
        EXPECT_GT(nonzero, 0) << fen;  // the position has terms to compare
    }
}

TEST(PlayEval, TraceGivesTheScoreAsALinearFunctionOfTheWeights) {
    auto cache = std::make_unique<play::pawn_cache>();
    cache->clear();
    auto trace = std::make_unique<play::eval_trace>();
    for (const char* fen : POSITIONS) {
        set_position(fen);
        const int cached = play::evaluate_position(game_position, *cache);
        EXPECT_EQ(play::evaluate_position(game_position, *cache), cached) << fen;  // now from the cache
        EXPECT_EQ(play::evaluate_with_trace(game_position, *trace), cached) << fen;
        play::score_pair total{0, 0};
        for (int i = 0; i < play::PARAM_COUNT; ++i) total += play::EVAL_WEIGHTS[i] * trace->coefficient[i];
        const int white = play::blend(total, trace->phase, trace->scale);
        EXPECT_EQ(side == LIGHT ? white : -white, cached) << fen;
    }
}
