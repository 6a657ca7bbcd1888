// The network's kernels and file: every kernel path gives the portable path's integers, and the
// loader takes back what the writer wrote and refuses every other file with its reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "network_fixture.h"
#include "play/network_file.h"
#include "play/network_kernels.h"
#include "play/network_store.h"
#include "temp_path.h"

namespace {

using play::HIDDEN;

// An accumulator entry anywhere in 16 bits, often inside the activation's range.
int16_t random_entry(std::mt19937& random) {
    // One entry in four comes from the full 16-bit range. The others reach 50 beyond either end of
    // the activation, so that both clipped and unclipped values occur often.
    const int pick = std::uniform_int_distribution<int>(0, 3)(random);
    if (pick == 0) return static_cast<int16_t>(std::uniform_int_distribution<int>(INT16_MIN, INT16_MAX)(random));
    return static_cast<int16_t>(std::uniform_int_distribution<int>(-50, play::ACTIVATION_SCALE + 50)(random));
}

// The portable set at index 0 is the reference, and each further runnable set must match it bit
// for bit on the same input. Where only the portable set can run, the inner loop has nothing to
// compare.
TEST(NetworkKernels, EveryPathGivesThePortableIntegers) {
    const play::network_kernels* sets[play::MAX_KERNEL_SETS];
    const int count = play::runnable_kernels(sets);
    ASSERT_STREQ(sets[0]->name, "portable");
    const play::network_kernels& portable = *sets[0];
    std::mt19937 random(7);
    const auto w = random_network(3);
    for (int trial = 0; trial < 200; ++trial) {
        alignas(64) int16_t in[HIDDEN];
        alignas(64) int16_t other[HIDDEN];
        for (int j = 0; j < HIDDEN; ++j) {
            in[j] = random_entry(random);
            other[j] = random_entry(random);
        }
        // Rows far from the middle make some sums wrap around 16 bits.
        const int16_t* added[3];
        const int16_t* removed[3];
        // The two counts run through all sixteen pairs from 0 to 3 every sixteen trials: trial 6
        // adds 2 rows and removes 1. All three pointers are filled each time, but only the first
        // ones up to the count are passed as in use.
        const int added_count = trial % 4;
        const int removed_count = (trial / 4) % 4;
        for (int r = 0; r < 3; ++r) {
            // On odd trials the accumulator is added to itself, and the count is then 1 or 3, so
            // the row is really used. An entry of 20000 would become 40000, which wraps to -25536;
            // every path has to wrap alike.
            added[r] =
                r == 0 && trial % 2
                    ? in
                    : play::feature_row(*w, std::uniform_int_distribution<int>(0, play::NETWORK_INPUTS - 1)(random));
            removed[r] =
                r == 0 && trial % 3 == 0
                    ? other
                    : play::feature_row(*w, std::uniform_int_distribution<int>(0, play::NETWORK_INPUTS - 1)(random));
        }
        alignas(64) int16_t expected[HIDDEN];
        portable.update(expected, in, added, added_count, removed, removed_count);
        // The sum is taken over the raw inputs rather than the updated accumulator, so a fault in
        // update cannot hide or cause one here.
        const int32_t expected_sum = portable.output_sum(in, other, w->output_weights);
        for (int s = 1; s < count; ++s) {
            SCOPED_TRACE(sets[s]->name);
            alignas(64) int16_t got[HIDDEN];
            sets[s]->update(got, in, added, added_count, removed, removed_count);
            // The entries are plain 16-bit integers without padding, so comparing bytes is
            // comparing values.
            ASSERT_EQ(std::memcmp(got, expected, sizeof got), 0) << "trial " << trial;
            ASSERT_EQ(sets[s]->output_sum(in, other, w->output_weights), expected_sum) << "trial " << trial;
        }
    }
}

// Addresses are compared, so the chosen set must be the very object in the list, not an equal
// copy. The order of the list therefore decides which path is used.
TEST(NetworkKernels, TheChosenPathIsTheLastRunnable) {
    const play::network_kernels* sets[play::MAX_KERNEL_SETS];
    const int count = play::runnable_kernels(sets);
    EXPECT_EQ(&play::chosen_kernels(), sets[count - 1]);
}

// ---------------------------------------------------------------- the file

// Field offsets of the format, as network_file.h lays them out.
constexpr size_t VERSION_AT = 8;
// Eight leading bytes come first, then 32-bit fields: the hidden size is at byte 20, the
// provenance length at 40 and its text at 44. With the 20 characters of PROVENANCE and 8 more
// bytes, the weights start at byte 72.
constexpr size_t HIDDEN_AT = 8 + 4 * 3;
constexpr size_t PROVENANCE_LENGTH_AT = 8 + 4 * 8;
constexpr size_t PROVENANCE_AT = PROVENANCE_LENGTH_AT + 4;
const std::string PROVENANCE = "test network, seed 5";

// Builds the same file on every call, so each test can spoil its own copy.
std::vector<unsigned char> test_file() { return play::write_network(*random_network(5), PROVENANCE); }

// The offset of the weights' first byte.
size_t weights_at() { return PROVENANCE_AT + PROVENANCE.size() + 8; }

// Writes a 32-bit field of the file.
void set_field(std::vector<unsigned char>& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

TEST(NetworkFile, WhatIsWrittenReadsBackTheSame) {
    const auto w = random_network(5);
    const std::vector<unsigned char> bytes = play::write_network(*w, PROVENANCE);
    auto back = std::make_unique<play::network_weights>();
    std::string provenance;
    // A null result means success; otherwise the loader returns the text of its reason.
    ASSERT_EQ(play::read_network(bytes.data(), bytes.size(), *back, provenance), nullptr);
    EXPECT_EQ(provenance, PROVENANCE);
    // The arrays are compared one at a time, as comparing the whole struct could also compare
    // padding.
    EXPECT_EQ(std::memcmp(back->feature_weights, w->feature_weights, sizeof w->feature_weights), 0);
    EXPECT_EQ(std::memcmp(back->feature_bias, w->feature_bias, sizeof w->feature_bias), 0);
    EXPECT_EQ(std::memcmp(back->output_weights, w->output_weights, sizeof w->output_weights), 0);
    EXPECT_EQ(back->output_bias, w->output_bias);
    EXPECT_EQ(back->output_scale, w->output_scale);
}

// One way to spoil a valid file and the exact reason expected. The lambdas capture nothing, which
// lets them convert to plain function pointers.
struct refusal_case {
    const char* what;
    void (*spoil)(std::vector<unsigned char>&);
    const char* reason;
};

// The reasons also pin the order of the checks: an empty file is called foreign rather than short,
// so the leading bytes are judged first. The changed weight keeps the file's length, which leaves
// the checksum to catch it.
const refusal_case REFUSALS[] = {
    {"empty", [](std::vector<unsigned char>& b) { b.clear(); }, "not a Keldra network file"},
    {"foreign", [](std::vector<unsigned char>& b) { b[0] = 'X'; }, "not a Keldra network file"},
    {"cut in the header", [](std::vector<unsigned char>& b) { b.resize(HIDDEN_AT); }, "the file is too short"},
    {"cut in the weights", [](std::vector<unsigned char>& b) { b.pop_back(); }, "the file is too short"},
    {"one byte more", [](std::vector<unsigned char>& b) { b.push_back(0); }, "the file is too long"},
    {"another version", [](std::vector<unsigned char>& b) { set_field(b, VERSION_AT, 2); }, "another format version"},
    {"other sizes", [](std::vector<unsigned char>& b) { set_field(b, HIDDEN_AT, 512); }, "other layer sizes"},
    {"a provenance past the end", [](std::vector<unsigned char>& b) { set_field(b, PROVENANCE_LENGTH_AT, 60000); },
     "the file is too short"},
    {"a weight changed", [](std::vector<unsigned char>& b) { b[weights_at() + 1000] ^= 1; },
     "the checksum of the weights does not match"},
};

TEST(NetworkFile, EverySpoiledFileIsRefusedWithItsReason) {
    for (const refusal_case& c : REFUSALS) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = test_file();
        c.spoil(bytes);
        auto out = std::make_unique<play::network_weights>();
        std::string provenance;
        const char* reason = play::read_network(bytes.data(), bytes.size(), *out, provenance);
        ASSERT_NE(reason, nullptr);
        EXPECT_STREQ(reason, c.reason);
    }
}

// write_network stores weights beyond the limits and computes a matching checksum for them, so the
// refusal has to come from the loader's own range checks.
TEST(NetworkFile, WeightsBeyondTheLimitsAreRefusedEvenWithTheirChecksum) {
    const struct {
        const char* what;
        void (*spoil)(play::network_weights&);
        const char* reason;
    } cases[] = {
        {"an output weight", [](play::network_weights& w) { w.output_weights[3] = play::MAX_OUTPUT_WEIGHT + 1; },
         "an output weight is out of range"},
        {"output weights all large",
         [](play::network_weights& w) {
             // Each weight of 100 is expected to pass the limit for a single weight; it is all of
             // them together that break the limit on the sum.
             for (int16_t& v : w.output_weights) v = 100;
         },
         "the output weights could overflow their sum"},
        {"a large feature weight", [](play::network_weights& w) { w.feature_weights[77] = 1000; },
         "an accumulator could overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = random_network(5);
        c.spoil(*w);
        const std::vector<unsigned char> bytes = play::write_network(*w, PROVENANCE);
        std::string provenance;
        // The bytes already hold their own copy of the weights, so w can serve as the output.
        EXPECT_STREQ(play::read_network(bytes.data(), bytes.size(), *w, provenance), c.reason);
    }
}

TEST(NetworkFile, AnyByteChangedIsRefusedOrReadsTheSameWeights) {
    const std::vector<unsigned char> good = test_file();
    std::mt19937 random(11);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<unsigned char> bytes = good;
        const size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random);
        // The XOR value runs from 1 to 255 and is never zero, so the byte really changes in every
        // trial.
        bytes[at] = static_cast<unsigned char>(bytes[at] ^ (1 + trial % 255));
        // Every fifth file is also cut at a random length, which may be zero or the full length.
        if (trial % 5 == 0) bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(random));
        auto out = std::make_unique<play::network_weights>();
        std::string provenance;
        if (play::read_network(bytes.data(), bytes.size(), *out, provenance) == nullptr) {
            // The only bytes that may change unnoticed are those of the provenance text, 44 to 63
            // here. A change there leaves the weights alone, so the place of the byte stands in
            // for comparing them.
            EXPECT_TRUE(at >= PROVENANCE_AT && at < PROVENANCE_AT + PROVENANCE.size()) << "byte " << at;
        }
    }
}

TEST(NetworkStore, ARefusedFileLeavesTheNetworkInUse) {
    const std::string good = own_temp_path("keldra-network-good.knet");
    const std::string bad = own_temp_path("keldra-network-bad.knet");
    std::vector<unsigned char> bytes = test_file();
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before it is loaded.
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    bytes.resize(bytes.size() / 2);
    std::ofstream(bad, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    ASSERT_EQ(play::use_network_file(good), nullptr);
    // The pointer is kept to show that the refused loads below neither replace nor move the
    // network in use.
    const play::network_weights* in_use = play::network_in_use();
    EXPECT_STREQ(play::use_network_file(bad), "the file is too short");
    // A file that cannot be opened has its own reason, apart from those for bad contents.
    EXPECT_STREQ(play::use_network_file(good + ".missing"), "the file cannot be read");
    EXPECT_EQ(play::network_in_use(), in_use);
    EXPECT_EQ(play::network_origin(), good);
    EXPECT_EQ(play::network_provenance(), PROVENANCE);
    std::remove(good.c_str());
    std::remove(bad.c_str());
    // The tests that come after in this process search with the built-in network.
    EXPECT_EQ(play::use_default_network(), nullptr);
}

}  // namespace
