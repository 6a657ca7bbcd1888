// The learning tools: the data line format read back as written and malformed lines refused; the
// adjudication of games by their scores; the fit's gradient against the error's own slope; centring
// the tables leaves every score as it was; and a self-play game is the same game again from the
// same seed, its kept positions quiet: out of check, with no capture that wins material.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine_setup.h"
#include "temp_path.h"
#include "learn/adjudication.h"
#include "learn/classic_evaluation.h"
#include "learn/command_line.h"
#include "learn/data_format.h"
#include "learn/fit.h"
#include "learn/random_array.h"
#include "learn/self_play.h"
#include "learn/trace_set.h"
#include "learn/weights_file.h"
#include "rules/attacks.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/position.h"
#include "rules/see.h"
#include "rules/variant_rules.h"

namespace {

const char* const FIT_POSITIONS[] = {
    "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq - | 0.5 | 12",
    "r1bq1ka1nr/ppp1npp2p/3p3b2/3NpP2p1/QPP1P1p3/7P1N/PB1P2P1PP/R3CK1B1R w KQkq - | 1 | 140",
    "2bc2r3/p6pkp/p1BPp2bp1/1Pq1P5/2P1C5/6p3/1QR4PPP/R7K1 b - - | 0 | -230",
    "r3k5/ppbnp3pp/2p1q5/3pP5/3P6/2N1BP4/PPP3Qc1P/R2B1KRr2 w Q - | 1 | 310",
    "10/5k4/10/3p6/3P6/10/4K5/10 w - - | 0.5 | 0",
    "10/10/4k5/10/4P5/10/3CK5/9a w - - | 1 | 420",
    "rn3kb2r/ppbpp3p1/2p2p1n1p/5P4/4Pa2P1/2PP3p2/PP3QP2P/RN1B1KB2R w KQkq - | 0 | -80",
};

// A trace set of the positions above, read through a data file as the tuner reads one.
std::unique_ptr<learn::trace_set> fit_fixture() {
    init_engine_once();
    const std::string path = own_temp_path("learn_fit_fixture.txt");
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "# keldra-datagen seed=3 shard=7 games=1 nodes=100 eval=classic variant=both\n");
    for (const char* line : FIT_POSITIONS) std::fprintf(f, "%s\n", line);
    std::fclose(f);
    auto set = std::make_unique<learn::trace_set>();
    std::string fault;
    EXPECT_TRUE(learn::load_data_file(path.c_str(), *set, fault)) << fault;
    std::remove(path.c_str());
    return set;
}

// Weights with something in every slot, so that no term is silent.
learn::weight_vector varied_weights() {
    learn::weight_vector w = learn::compiled_weights();
    for (size_t i = 0; i < w.size(); ++i) w[i] += static_cast<double>((i * 37) % 23) - 11.0;
    return w;
}

// White's score of every position of the set by weights w.
std::vector<double> scores(const learn::trace_set& set, const learn::weight_vector& w) {
    std::vector<double> out;
    for (const learn::traced_position& p : set.positions) {
        double mg = 0;
        double eg = 0;
        for (uint32_t j = p.first; j < p.first + p.count; ++j) {
            mg += w[2 * set.entries[j].index] * set.entries[j].count;
            eg += w[2 * set.entries[j].index + 1] * set.entries[j].count;
        }
        out.push_back(mg * p.mg_share + eg * p.eg_share);
    }
    return out;
}

// The legal captures of the side to move that win material by the exchange evaluation.
int winning_captures() {
    const int first = move_top;
    generate_moves_unscored(game_position);
    int count = 0;
    for (int i = first; i < move_top; ++i) {
        const move m = move_stack[i].m;
        if ((move_bits(m) & MOVE_CAPTURE) && see(game_position, m) > 0 && makemove(game_position, m)) {
            ++count;
            takeback(game_position);
        }
    }
    move_top = first;
    return count;
}

}  // namespace

TEST(LearnData, SampleAndProvenanceLinesReadBackAsWritten) {
    char line[learn::DATA_LINE_SIZE];
    learn::data_sample s;
    const char* fen = "10/5k4/10/3p6/3P6/10/4K5/10 b - -";
    const learn::game_result results[] = {learn::game_result::white_wins, learn::game_result::draw,
                                          learn::game_result::black_wins};
    for (learn::game_result r : results) {
        learn::format_sample_line(line, sizeof line, fen, r, -57);
        ASSERT_TRUE(learn::parse_sample_line(line, s)) << line;
        EXPECT_STREQ(s.fen, fen);
        EXPECT_EQ(s.result, learn::result_value(r));
        EXPECT_EQ(s.score, -57);
    }
    const learn::data_provenance p{11, 42, 100, 5000, "classic", "both"};
    learn::format_provenance_line(line, sizeof line, p);
    learn::data_provenance q{};
    ASSERT_TRUE(learn::parse_provenance_line(line, q)) << line;
    EXPECT_EQ(q.seed, 11u);
    EXPECT_EQ(q.shard, 42u);
    EXPECT_EQ(q.games, 100);
    EXPECT_EQ(q.nodes, 5000u);
    EXPECT_STREQ(q.evaluation, "classic");
    EXPECT_TRUE(learn::is_comment_line(line));
}

TEST(LearnData, MalformedSampleLinesAreRefused) {
    const char* const bad[] = {
        "",
        "10/5k4/10/3p6/3P6/10/4K5/10 w - -",
        "10/5k4/10/3p6/3P6/10/4K5/10 w - - | 1",
        "10/5k4/10/3p6/3P6/10/4K5/10 w - - | 2 | 10",
        "10/5k4/10/3p6/3P6/10/4K5/10 w - - | 1 | ten",
        "10/5k4/10/3p6/3P6/10/4K5/10 w - - | 1 | 10 | 3",
        " | 1 | 10",
    };
    learn::data_sample s;
    for (const char* line : bad) EXPECT_FALSE(learn::parse_sample_line(line, s)) << '"' << line << '"';
}

TEST(LearnAdjudication, ScoresDecideAsTheRulesSay) {
    const learn::adjudication_rules rules;  // win: 8 moves beyond 1000; draw: 12 within 10 from ply 80; 400 plies
    struct game_case {
        const char* name;
        int first_ply;
        std::vector<int> scores;
        learn::verdict last;
    };
    const std::vector<int> eight_white(8, 1200);
    std::vector<int> broken_run(eight_white);
    broken_run[4] = 900;
    const std::vector<game_case> cases = {
        {"eight lopsided moves win", 20, eight_white, learn::verdict::white_wins},
        {"seven do not", 20, std::vector<int>(7, 1200), learn::verdict::none},
        {"a run broken starts again", 20, broken_run, learn::verdict::none},
        {"black's run", 20, std::vector<int>(8, -1000), learn::verdict::black_wins},
        {"level late draws", 90, std::vector<int>(12, -10), learn::verdict::level_draw},
        {"level early does not", 50, std::vector<int>(12, 0), learn::verdict::none},
        {"level run must end late", 68, std::vector<int>(12, 3), learn::verdict::none},
        {"the last ply of a long game", 399, {300}, learn::verdict::length_draw},
    };
    for (const game_case& c : cases) {
        learn::adjudicator judge(rules);
        learn::verdict v = learn::verdict::none;
        for (size_t i = 0; i < c.scores.size(); ++i) v = judge.observe(c.first_ply + static_cast<int>(i), c.scores[i]);
        EXPECT_EQ(v, c.last) << c.name;
    }
}

// The analytic gradient against central differences of the error, for weights of several groups,
// with the labels mixed with the scores too.
TEST(LearnFit, GradientIsTheSlopeOfTheError) {
    const auto set = fit_fixture();
    ASSERT_EQ(set->positions.size(), std::size(FIT_POSITIONS));
    EXPECT_EQ(set->trace_mismatches, 0);
    ASSERT_EQ(set->provenance.size(), 1u);
    EXPECT_EQ(set->provenance[0].shard, 7u);
    const learn::error_model model(*set, 0, set->positions.size(), 3);
    const learn::weight_vector w = varied_weights();
    for (double score_weight : {0.0, 0.4}) {
        learn::fit_labels labels;
        labels.scale = 1.1;
        labels.score_weight = score_weight;
        learn::weight_vector gradient;
        model.error_and_gradient(w, labels, gradient);
        int checked = 0;
        for (size_t slot = 0; slot < w.size(); ++slot) {
            if (set->presence[slot] == 0) continue;
            constexpr double STEP = 1e-3;
            learn::weight_vector up = w;
            learn::weight_vector down = w;
            up[slot] += STEP;
            down[slot] -= STEP;
            const double slope = (model.error(up, labels) - model.error(down, labels)) / (2 * STEP);
            ASSERT_NEAR(gradient[slot], slope, 1e-9 + 1e-5 * std::fabs(slope)) << "slot " << slot;
            ++checked;
        }
        EXPECT_GT(checked, 100);
    }
}

// The scores' own scale is the least error of their expected results against the results, and it
// follows the scores' units: scores twice as large fit half the scale.
TEST(LearnFit, ScoreScaleFollowsTheScoresUnits) {
    const auto set = fit_fixture();
    const learn::error_model model(*set, 0, set->positions.size(), 1);
    const double k = learn::fit_score_scale(model);
    EXPECT_GT(k, 0.1);
    EXPECT_LT(k, 9.9);
    for (double step : {-0.05, 0.05}) EXPECT_LT(model.score_error(k), model.score_error(k + step)) << step;
    learn::trace_set doubled = *set;
    for (learn::traced_position& p : doubled.positions) p.score *= 2;
    const learn::error_model doubled_model(doubled, 0, doubled.positions.size(), 1);
    EXPECT_NEAR(learn::fit_score_scale(doubled_model), k / 2, 1e-3);
}

TEST(LearnFit, CentringTheTablesKeepsEveryScore) {
    const auto set = fit_fixture();
    learn::weight_vector w = varied_weights();
    const std::vector<double> before = scores(*set, w);
    learn::center_tables(w, set->presence, std::vector<bool>(learn::WEIGHT_SLOTS, false));
    const std::vector<double> after = scores(*set, w);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-6) << FIT_POSITIONS[i];
    // The pawn table's middle-game mean over the data is now zero; its value went into the material.
    double sum = 0;
    double weight = 0;
    for (int s = 0; s < SQUARES; ++s) {
        const size_t slot = 2 * static_cast<size_t>(play::param_index(play::GROUP_SQUARE, PAWN * SQUARES + s));
        sum += w[slot] * set->presence[slot];
        weight += set->presence[slot];
    }
    EXPECT_NEAR(sum / weight, 0.0, 1e-9);
}

TEST(LearnSelfPlay, TheSameSeedPlaysTheSameGameAndKeepsQuietLineEnds) {
    init_engine_once();
    learn::game_settings settings;
    settings.nodes = 300;
    settings.evaluation = &learn::CLASSIC_EVALUATION;
    settings.adjudication.max_plies = 60;
    auto engine = std::make_unique<learn::self_play_engine>();
    learn::played_game games[2];
    for (learn::played_game& g : games) {
        learn::random_source random(learn::game_seed(5, 2, 1));
        engine->play_game(settings, learn::CAPABLANCA_START_FEN, random, g);
    }
    ASSERT_EQ(games[0].positions.size(), games[1].positions.size());
    ASSERT_FALSE(games[0].positions.empty());
    EXPECT_EQ(games[0].plies, games[1].plies);
    EXPECT_EQ(games[0].result, games[1].result);
    EXPECT_LE(games[0].plies, settings.adjudication.max_plies);
    for (size_t i = 0; i < games[0].positions.size(); ++i) {
        EXPECT_STREQ(games[0].positions[i].fen, games[1].positions[i].fen);
        EXPECT_EQ(games[0].positions[i].score, games[1].positions[i].score);
        set_position(games[0].positions[i].fen);
        EXPECT_FALSE(side_to_move_in_check(game_position)) << games[0].positions[i].fen;
        EXPECT_EQ(winning_captures(), 0) << games[0].positions[i].fen;
    }
}

// A provenance names files, never the folders of the machine that made them: absolute paths lose
// their folders wherever they stand, in a value's words too; relative paths and other words stay.
TEST(LearnCommandLine, ProvenanceNamesNoFolderOfTheMachine) {
    struct case_row {
        const char* text;
        const char* kept;
    };
    constexpr case_row CASES[] = {
        {"/home/someone/cache/net.knet", "net.knet"},
        {"~/cache/data.pos", "data.pos"},
        {"round 2: --network /root/cache/round-1/network.knet, commit abc", "round 2: --network network.knet, commit abc"},
        {"../data/positions-01.pos 10+0.1 w/o", "../data/positions-01.pos 10+0.1 w/o"},
        {"", ""},
    };
    for (const case_row& c : CASES) EXPECT_EQ(learn::without_folders(c.text), c.kept) << c.text;

    char program[] = "/opt/bin/keldra-train";
    char out_option[] = "--out";
    char out[] = "/tmp/work/net.knet";
    char note_option[] = "--note";
    char note[] = "made from /srv/data/a.pos";
    char file[] = "/srv/data/b.pos";
    char* argv[] = {program, out_option, out, note_option, note, file};
    const learn::command_line line(static_cast<int>(std::size(argv)), argv, {"out", "note"});
    EXPECT_EQ(line.typed(), "keldra-train --out net.knet --note made from a.pos b.pos");
    EXPECT_EQ(line.text("out", ""), "/tmp/work/net.knet");
    EXPECT_EQ(line.plain(), std::vector<std::string>{"/srv/data/b.pos"});
}

// A random array: bishops and the queen with the archbishop each on both square colours, the king
// between its rooks, black the mirror of white, and all four castling rights read back as the rooks'.
TEST(LearnRandomArrays, DrawnAsCaparandomAsksAndSetUpWithTheirRights) {
    init_engine_once();
    learn::random_source random(7);
    std::set<std::string> arrays;
    for (int i = 0; i < 300; ++i) {
        char fen[FEN_TEXT_SIZE];
        learn::random_array_fen(random, fen, sizeof fen);
        SCOPED_TRACE(fen);
        const std::string text = fen;
        const std::string black = text.substr(0, FILES);
        const std::string white = text.substr(text.find("PPPPPPPPPP/") + 11, FILES);
        arrays.insert(white);
        for (int f = 0; f < FILES; ++f) EXPECT_EQ(black[f], white[f] - 'A' + 'a');
        auto colour_of = [&](char letter) { return static_cast<int>(white.find(letter) % 2); };
        EXPECT_NE(colour_of('B'), static_cast<int>(white.rfind('B') % 2));
        EXPECT_NE(colour_of('Q'), colour_of('A'));
        EXPECT_LT(white.find('R'), white.find('K'));
        EXPECT_GT(white.rfind('R'), white.find('K'));
        game_position.variant = RANDOM_ARRAY_RULES;
        setup_position(game_position, fen);
        EXPECT_EQ(castle_rights, CASTLE_LIGHT_KING | CASTLE_LIGHT_QUEEN | CASTLE_DARK_KING | CASTLE_DARK_QUEEN);
        char written[FEN_TEXT_SIZE];
        write_fen(game_position, written, sizeof written);
        EXPECT_STREQ(written, fen);
    }
    game_position.variant = GOTHIC_RULES;
    set_position(START_FEN);
    EXPECT_GT(arrays.size(), 250u);
}

// A janus game follows janus's rules (no chancellor, not even by promotion), and its samples are
// written in the notation every reader sets up: the archbishop as A.
TEST(LearnSelfPlay, JanusGamesKeepTheirRulesAndWriteReadableSamples) {
    init_engine_once();
    learn::game_settings settings;
    settings.nodes = 300;
    settings.evaluation = &learn::CLASSIC_EVALUATION;
    settings.adjudication.max_plies = 80;
    auto engine = std::make_unique<learn::self_play_engine>();
    learn::played_game game;
    learn::random_source random(learn::game_seed(5, 2, 3));
    engine->play_game(settings, BOARD_VARIANTS[JANUS_VARIANT].start_fen, random, game, JANUS_RULES);
    ASSERT_FALSE(game.positions.empty());
    EXPECT_NE(std::string(game.positions[0].fen).find('A'), std::string::npos) << "the janus pieces are on the board";
    for (const learn::kept_position& k : game.positions) {
        const std::string board = std::string(k.fen).substr(0, std::string(k.fen).find(' '));
        EXPECT_EQ(board.find_first_of("CcJj"), std::string::npos) << k.fen;
        game_position.variant = learn::SAMPLE_NOTATION;
        set_position(k.fen);
        EXPECT_EQ(game_position.piecelist[LIGHT][ARCHBISHOP].count + game_position.piecelist[DARK][ARCHBISHOP].count,
                  static_cast<int>(std::count_if(board.begin(), board.end(), [](char c) { return c == 'A' || c == 'a'; })));
    }
    set_position(START_FEN);
}
