// The network's trainer: its packed positions and files, its gradient, its checkpoint, its export,
// and above all that its integer evaluation of an exported network equals the engine's on a table of
// positions.
#include "learn/network_training.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine_setup.h"
#include "learn/float_network.h"
#include "learn/integer_check.h"
#include "learn/packed_position.h"
#include "learn/position_file.h"
#include "learn/random.h"
#include "learn/self_play.h"
#include "learn/training_checkpoint.h"
#include "play/accumulator.h"
#include "play/network_file.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/position.h"
#include "temp_path.h"

namespace {

// Both arrangements, either side to move, castled kings, promoted pieces, a bare ending.
const char* const POSITIONS[] = {
    START_FEN,
    learn::CAPABLANCA_START_FEN,
    "r1bqckab1r/pppp1ppppp/2n4n2/4p5/4P5/2N4N2/PPPP1PPPPP/R1BQCKAB1R b KQkq -",
    "2kr1q3r/ppp2pppp1/2n1b1n2p/3pp5/3PP2A2/2N1B1N3/PPP2PPPPP/2KR1Q2CR w - -",
    "4k5/1P8/10/3Pp5/10/10/6p3/4K3Q1 w - e6",
    "3q2k3/10/2A7/10/10/4C5/10/5K4 b - -",
    "10/3k6/10/10/10/10/4K5/10 w - -",
};

// The current position packed with neutral labels.
learn::packed_position packed_board() {
    // Packs the global board arrays, so the caller must have run set_position first. A failed pack
    // marks the test as failed but still returns p.
    learn::packed_position p;
    EXPECT_TRUE(learn::pack_board(color, piece, side, 0, learn::PACKED_DRAW, p));
    return p;
}

// Parameters away from their start, so that the first layer is not all alike: a seeded start, then
// every value moved by a seeded amount within the limits.
learn::parameter_vector varied_parameters(uint64_t seed) {
    learn::parameter_vector params = learn::initial_parameters(seed);
    learn::random_source random(seed + 1);
    // Only the range from OUTPUT_WEIGHTS_AT up to, but not including, OUTPUT_BIAS_AT is drawn
    // here; the feature weights and biases keep their seeded start. A draw of 100 gives about
    // 1.67, a draw of -30 gives -0.5.
    for (size_t i = learn::OUTPUT_WEIGHTS_AT; i < learn::OUTPUT_BIAS_AT; ++i)
        params[i] = static_cast<float>(random.between(-100, 100)) / 60.0f;
    params[learn::OUTPUT_BIAS_AT] = 0.3f;
    // Clamping comes after both writes, so that a drawn weight beyond the limits is brought back
    // before quantize sees it.
    learn::clamp_parameters(params);
    return params;
}

TEST(NetworkTraining, TheTrainersIntegersAreTheEnginesOnEveryPosition) {
    init_engine_once();
    auto exported = std::make_unique<play::network_weights>();
    // quantize returns null on success and otherwise the reason as text, hence the comparison with
    // nullptr.
    ASSERT_EQ(learn::quantize(varied_parameters(3), 180, *exported), nullptr);
    // The engine reads the file the trainer writes.
    const std::vector<unsigned char> bytes = play::write_network(*exported, "agreement test");
    // A second, separate object: its weights can only have come through the written bytes, so the
    // comparison below also covers writing and reading the file.
    auto engine = std::make_unique<play::network_weights>();
    std::string provenance;
    ASSERT_EQ(play::read_network(bytes.data(), bytes.size(), *engine, provenance), nullptr);
    const play::network_kernels& kernels = play::chosen_kernels();
    for (const char* fen : POSITIONS) {
        // The position must be set before the refresh, which reads game_position, and before
        // packed_board, which reads the board arrays. Both evaluations therefore see the same
        // board and side to move.
        set_position(fen);
        play::accumulator a;
        play::refresh_accumulator(game_position, *engine, kernels, a);
        const int engine_score = play::accumulator_score(*engine, kernels, a, side);
        // The trainer evaluates the weights it exported, the engine those it read back. Both are
        // integer results, so they must be equal with no tolerance.
        EXPECT_EQ(learn::integer_evaluation(*exported, packed_board()), engine_score) << fen;
        // Guards against an empty agreement: two evaluations that both gave 0 everywhere would
        // pass the line above.
        EXPECT_NE(engine_score, 0) << fen;
    }
}

TEST(NetworkTraining, TheIntegersFollowTheReals) {
    init_engine_once();
    const learn::parameter_vector params = varied_parameters(4);
    auto w = std::make_unique<play::network_weights>();
    ASSERT_EQ(learn::quantize(params, 180, *w), nullptr);
    auto pass = std::make_unique<learn::position_pass>();
    for (const char* fen : POSITIONS) {
        set_position(fen);
        const learn::packed_position p = packed_board();
        // The factor is the scale given to quantize above; the two must change together, or the
        // real and integer scores are in different units.
        const double real = learn::forward(params, p, *pass) * 180;
        // Rounding to integers costs some accuracy, so the margin is 2 per cent of the score plus
        // 15: a real score of 500 allows a difference of 25, one near 0 allows 15.
        EXPECT_NEAR(learn::integer_evaluation(*w, p), real, 0.02 * std::fabs(real) + 15) << fen;
    }
}

TEST(NetworkTraining, TheExportRefusesValuesThatDoNotFit) {
    const struct {
        size_t at;
        float value;
        const char* reason;
    } cases[] = {
        {learn::FEATURE_WEIGHTS_AT + 5, 200.0f, "a feature weight does not fit 16 bits"},
        {learn::FEATURE_BIAS_AT, -200.0f, "a feature bias does not fit 16 bits"},
        {learn::OUTPUT_WEIGHTS_AT + 1, 5.0f, "an output weight is out of range"},
        {learn::OUTPUT_BIAS_AT, 1e6f, "the output bias does not fit 32 bits"},
        {learn::FEATURE_WEIGHTS_AT + 7, 10.0f, "an accumulator could overflow"},
    };
    auto w = std::make_unique<play::network_weights>();
    for (const auto& c : cases) {
        // Each case starts from fresh parameters, so only one value is out of place and the reason
        // returned belongs to it. They are not clamped, as that could undo the bad value.
        learn::parameter_vector params = learn::initial_parameters(1);
        params[c.at] = c.value;
        EXPECT_STREQ(learn::quantize(params, 180, *w), c.reason) << c.at;
    }
}

TEST(NetworkTraining, TheGradientIsTheOutputsSlope) {
    init_engine_once();
    set_position(POSITIONS[3]);
    const learn::packed_position p = packed_board();
    learn::parameter_vector params = varied_parameters(6);
    auto pass = std::make_unique<learn::position_pass>();
    // This forward pass fills the record that backward reads, so it must come first and with the
    // same parameters.
    learn::forward(params, p, *pass);
    learn::parameter_vector gradient(learn::PARAMETER_COUNT, 0.0f);
    // With 1 as the slope passed in, the gradient is that of the output itself, which the
    // differences below can measure directly.
    learn::backward(params, *pass, 1.0f, gradient.data());
    // An input of the position, the biases and output weights of a unit that is neither clipped.
    int unit = 0;
    // Takes the first unit whose two sums both lie from 0.1 to 0.9. Near a clipping bound the
    // slope jumps, and a step across it would make the measured difference disagree with the
    // gradient.
    while (pass->own_sum[unit] < 0.1f || pass->own_sum[unit] > 0.9f || pass->other_sum[unit] < 0.1f ||
           pass->other_sum[unit] > 0.9f)
        ++unit;
    // The indices are worked out before the loop, because its forward calls reuse the pass. Each
    // input owns a row of HIDDEN weights, so input f reaches this unit at f * HIDDEN + unit; the
    // output weights form two blocks of HIDDEN.
    const size_t checked[] = {learn::FEATURE_WEIGHTS_AT + static_cast<size_t>(pass->own[0]) * play::HIDDEN + unit,
                              learn::FEATURE_WEIGHTS_AT + static_cast<size_t>(pass->other[3]) * play::HIDDEN + unit,
                              learn::FEATURE_BIAS_AT + unit,
                              learn::OUTPUT_WEIGHTS_AT + unit,
                              learn::OUTPUT_WEIGHTS_AT + play::HIDDEN + unit,
                              learn::OUTPUT_BIAS_AT};
    constexpr float STEP = 1e-3f;
    for (size_t at : checked) {
        const float kept = params[at];
        params[at] = kept + STEP;
        const float up = learn::forward(params, p, *pass);
        params[at] = kept - STEP;
        const float down = learn::forward(params, p, *pass);
        // The value is put back exactly, so that the next parameter is measured around the same
        // point.
        params[at] = kept;
        // A central difference over 0.002. Float rounding is magnified by the division: an error
        // of 0.000001 in the output becomes 0.0005 in the slope, which the tolerance has to
        // absorb.
        EXPECT_NEAR(gradient[at], (up - down) / (2 * STEP), 2e-3) << "parameter " << at;
    }
}

// A small data set: the table's positions with labels drawn from a seed, many times over.
learn::training_data small_data() {
    init_engine_once();
    learn::training_data data;
    learn::random_source random(5);
    for (int copy = 0; copy < 40; ++copy)
        for (const char* fen : POSITIONS) {
            set_position(fen);
            learn::packed_position p;
            learn::pack_board(color, piece, side, random.between(-300, 300),
                              static_cast<learn::packed_result>(random.below(3)), p);
            data.positions.push_back(p);
        }
    // Seven positions times 40 copies make 280 records; the first 260 are for training and the
    // last 20 are held back.
    data.trained = data.positions.size() - 20;
    return data;
}

TEST(NetworkTraining, AResumedRunEndsWhereAnUnbrokenOneDoes) {
    const learn::training_data data = small_data();
    learn::training_settings s;
    s.threads = 2;
    s.epochs = 3;
    s.batch = 64;
    s.scale = 200;
    learn::training_state unbroken = learn::start_training(s, data);
    for (int e = 0; e < s.epochs; ++e) learn::train_epoch(unbroken, s, data);

    learn::training_state first = learn::start_training(s, data);
    learn::train_epoch(first, s, data);
    const std::string path = own_temp_path("keldra-checkpoint-test");
    std::string fault;
    ASSERT_TRUE(learn::save_checkpoint(path, first, fault)) << fault;
    // Starts out default-made, so whatever the resumed run needs to continue must come from the
    // checkpoint.
    learn::training_state resumed;
    ASSERT_TRUE(learn::load_checkpoint(path, resumed, fault)) << fault;
    std::remove(path.c_str());
    while (resumed.epochs_done < s.epochs) learn::train_epoch(resumed, s, data);
    // Exact equality of floats, although two threads are used: neither the thread timing nor the
    // save and load may change a single parameter.
    EXPECT_EQ(resumed.params, unbroken.params);
    EXPECT_EQ(resumed.steps, unbroken.steps);
    // Without this, a trainer that changed nothing would pass the comparisons above. The error
    // after training must be below that of a fresh start on the same trained range.
    EXPECT_LT(learn::mean_error(unbroken, s, data, 0, data.trained),
              learn::mean_error(learn::start_training(s, data), s, data, 0, data.trained));
}

TEST(PositionFile, WhatIsWrittenReadsBackAndASpoiledFileIsRefused) {
    const learn::training_data data = small_data();
    const std::string path = own_temp_path("keldra-positions-test");
    std::string fault;
    ASSERT_TRUE(learn::write_position_file(path, data.positions, "test data\n", fault)) << fault;
    std::vector<learn::packed_position> back;
    std::string provenance;
    ASSERT_TRUE(learn::read_position_file(path, back, provenance, fault)) << fault;
    EXPECT_EQ(provenance, "test data\n");
    // Stops the test on a wrong size, since the memcmp below reads that many records from both
    // vectors.
    ASSERT_EQ(back.size(), data.positions.size());
    EXPECT_EQ(std::memcmp(back.data(), data.positions.data(), back.size() * sizeof back[0]), 0);

    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Counted back from the end, so the test need not know how long the header with its provenance
    // text is.
    const size_t first_record = good.size() - data.positions.size() * sizeof(learn::packed_position);
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"X" + good.substr(1), "is not a position file"},
        {good.substr(0, 12), "ends inside its header"},
        {good.substr(0, good.size() - 1), "is shorter than its count of positions"},
        {good + "x", "has bytes after its last position"},
        {good.substr(0, first_record + 32) + "\x07" + good.substr(first_record + 33),
         "has a malformed position, number 1"},
    };
    for (const auto& c : cases) {
        // The temporary stream is closed at the end of this statement, so the spoiled bytes are in
        // the file before it is read.
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::vector<learn::packed_position> none;
        EXPECT_FALSE(learn::read_position_file(path, none, provenance, fault));
        EXPECT_EQ(fault, path + " " + c.reason);
        // A refused file must hand over no positions, not even those read before the fault was
        // found.
        EXPECT_TRUE(none.empty());
    }
    std::remove(path.c_str());
}

TEST(PackedPosition, TheInputsAreThoseOfTheBoard) {
    init_engine_once();
    for (const char* fen : POSITIONS) {
        set_position(fen);
        const learn::packed_position p = packed_board();
        for (int view = LIGHT; view <= DARK; ++view) {
            int features[learn::PACKED_PIECES];
            const int count = learn::view_features(p, view, features);
            std::vector<int> expected;
            for (int s = 0; s < SQUARES; ++s)
                if (color[s] != EMPTY) expected.push_back(play::feature_index(view, s, color[s], piece[s]));
            // The order counts too: view_features must list the pieces by ascending square, as the
            // loop above does. A wrong count shows up as a different length.
            EXPECT_EQ(std::vector<int>(features, features + count), expected) << fen;
        }
    }
}

}  // namespace
