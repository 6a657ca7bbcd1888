// Position keys: the generator's fixed values and the keys of known positions.
#include <gtest/gtest.h>

#include "classic/hash.h"
#include "classic/ordering.h"
#include "common/table_memory.h"
#include "engine_setup.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/keys.h"

// Pins the key stream to its bits, since each expected position key in this file rests on it. A
// 64-bit key takes two draws, the first as its high half: 0x6CFFD86D followed by 0xD32DED93 gives
// hashpieces[0] as 0x6CFFD86DD32DED93. Drawing the keys in another order would change them even
// with the same generator.
TEST(Keys, GeneratorStartsWithKnownValues) {
    init_engine_once();
    // Building the keys uses up draws, so the generator must be rewound before its first outputs
    // can be compared.
    reset_random32();
    EXPECT_EQ(random32(), 0x6CFFD86Du);
    EXPECT_EQ(random32(), 0xD32DED93u);
    EXPECT_EQ(hashpieces[0], 0x6CFFD86DD32DED93ull);
    EXPECT_EQ(hash_side_key, 0x75C17A769924CF27ull);
    EXPECT_EQ(hash_ep_keys[0], 0xBF25FB23582C3627ull);
}

TEST(Keys, StartPositionKeys) {
    set_position(START_FEN);
    EXPECT_EQ(dynhash, 0x74084A081765672Bull);
    EXPECT_EQ(pawn_dynhash, 0xE82A8592E76C9748ull);
}

TEST(Keys, SideToMoveAndCastlingRights) {
    set_position(START_FEN);
    const uint64_t white = dynhash;
    set_position("rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR b KQkq -");
    // Only the side to move differs between the two positions, so the XOR cancels all the rest and
    // leaves the side key alone. The pawn key takes no part in this and stays as it was.
    EXPECT_EQ(dynhash ^ white, hash_side_key);
    EXPECT_EQ(pawn_dynhash, 0xE82A8592E76C9748ull);
    // Castling rights are not part of dynhash: the same board without them gives the same key.
    set_position("rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w - -");
    EXPECT_EQ(dynhash, white);
}

namespace {

// Three keys that share one bucket (equal low 32 bits) but differ as positions.
constexpr uint64_t KEY_X = 0x1000000000000002ull;
constexpr uint64_t KEY_Y = 0x2000000000000002ull;
constexpr uint64_t KEY_Z = 0x3000000000000002ull;
constexpr move MOVE_X = make_move_value(64, 44, 0, 24);
constexpr move MOVE_Y = make_move_value(71, 52, 0, 0);
constexpr move MOVE_Z = make_move_value(76, 55, 0, 0);

// The mask is even, so it clears bit 0 and each bucket is a pair of neighbouring entries. KEY_X,
// KEY_Y and KEY_Z all have 2 in their low half and so share entries 2 and 3. The reference is to
// the live table and shows whatever the next store puts there.
hash_entry& bucket_slot(uint64_t key, int slot) { return hashtable[(static_cast<uint32_t>(key) & hash_mask) + slot]; }

// store_hash files under the global dynhash, so setting that is enough to store for a made-up key.
// Afterwards dynhash no longer belongs to the board, until set_position sets it again.
void store_at(uint64_t key, int depth, int score, move best, int flag) {
    dynhash = key;
    store_hash(depth, score, best, flag);
}

struct probe_result {
    int flag;
    int score;
    move best;
};

probe_result probe_at(uint64_t key, int depth) {
    dynhash = key;
    // 12345 is a score that no test stores, so finding it afterwards shows that the probe left the
    // score alone.
    probe_result r{0, 12345, -1};
    r.flag = probe_hash(depth, r.score, r.best);
    return r;
}

// The tests reuse the same three keys and count on set_position for an empty bucket at the start.
// The call at the end gives dynhash back to a real position.
class TranspositionTable : public ::testing::Test {
   protected:
    void SetUp() override { set_position(START_FEN); }
    void TearDown() override { set_position(START_FEN); }
};

}  // namespace

TEST_F(TranspositionTable, ClearedTableMissesWithNoMove) {
    const probe_result r = probe_at(KEY_X, 0);
    EXPECT_EQ(r.flag, 0);
    EXPECT_EQ(r.best, NULL_MOVE);
    EXPECT_EQ(r.score, 12345);  // untouched on a miss
}

// An entry of depth 5 cannot answer a probe of depth 6, so flag and score are withheld, but its
// move still comes back. At depth 5 or below the entry answers in full.
TEST_F(TranspositionTable, ShallowProbeGivesMoveOnly) {
    store_at(KEY_X, 5, -9995, MOVE_X, HASH_EXACT);
    probe_result r = probe_at(KEY_X, 6);
    EXPECT_EQ(r.flag, 0);
    EXPECT_EQ(r.best, MOVE_X);
    EXPECT_EQ(r.score, 12345);
    for (int depth : {5, 0}) {
        r = probe_at(KEY_X, depth);
        EXPECT_EQ(r.flag, HASH_EXACT);
        EXPECT_EQ(r.score, -9995);  // mate scores come back unchanged, sign included
        EXPECT_EQ(r.best, MOVE_X);
    }
}

TEST_F(TranspositionTable, DeeperStorePushesEntryWithMoveDown) {
    store_at(KEY_X, 5, 10, MOVE_X, HASH_LOWER);
    // Y is shallower than X (3 against 5), so it goes to slot 1 and X keeps slot 0.
    store_at(KEY_Y, 3, 20, MOVE_Y, HASH_UPPER);
    EXPECT_EQ(bucket_slot(KEY_X, 0).key, KEY_X);
    EXPECT_EQ(bucket_slot(KEY_X, 1).key, KEY_Y);
    // Z is deeper than X (7 against 5) and takes slot 0. X has a move, so it shifts to slot 1 and
    // drives out Y.
    store_at(KEY_Z, 7, 30, MOVE_Z, HASH_EXACT);
    EXPECT_EQ(bucket_slot(KEY_X, 0).key, KEY_Z);
    EXPECT_EQ(bucket_slot(KEY_X, 1).key, KEY_X);
    EXPECT_EQ(probe_at(KEY_Y, 0).best, NULL_MOVE);  // Y is lost
    EXPECT_EQ(probe_at(KEY_X, 5).flag, HASH_LOWER);
}

TEST_F(TranspositionTable, EntryWithoutMoveIsOverwritten) {
    store_at(KEY_X, 5, 10, NULL_MOVE, HASH_UPPER);
    // A copy, not a reference: the check below needs the slot as it was before the second store.
    const hash_entry before = bucket_slot(KEY_X, 1);
    // Equal depth is enough to replace slot 0. X has no move worth keeping, so it is not shifted
    // and slot 1 stays untouched.
    store_at(KEY_Y, 5, 20, MOVE_Y, HASH_EXACT);
    EXPECT_EQ(bucket_slot(KEY_X, 0).key, KEY_Y);
    EXPECT_EQ(bucket_slot(KEY_X, 1).key, before.key);
    EXPECT_EQ(probe_at(KEY_X, 0).best, NULL_MOVE);
}

// A second store of the same key at the same depth does not update the first in place; the older
// entry shifts to slot 1. The probe must therefore prefer slot 0, or it would return the stale
// score 10 instead of 20.
TEST_F(TranspositionTable, SamePositionTwiceFillsBothSlotsNewerWins) {
    store_at(KEY_X, 4, 10, MOVE_X, HASH_LOWER);
    store_at(KEY_X, 4, 20, MOVE_Y, HASH_EXACT);
    EXPECT_EQ(bucket_slot(KEY_X, 0).key, KEY_X);
    EXPECT_EQ(bucket_slot(KEY_X, 1).key, KEY_X);
    const probe_result r = probe_at(KEY_X, 4);
    EXPECT_EQ(r.flag, HASH_EXACT);
    EXPECT_EQ(r.score, 20);
    EXPECT_EQ(r.best, MOVE_Y);
}

TEST_F(TranspositionTable, ResetClearsTablesKillersAndHistory) {
    store_at(KEY_X, 4, 10, MOVE_X, HASH_LOWER);
    // Entries in the first and the last bucket, far apart in the table, are cleared as well.
    const uint64_t first_bucket_key = 0x4000000000000000ull;
    // The low half 0xfffffffe has every bit of the mask set, so the index is the mask itself, the
    // table's last pair. The key above has a zero low half and lands on index 0.
    const uint64_t last_bucket_key = 0x40000000fffffffeull;
    store_at(first_bucket_key, 3, 1, MOVE_Y, HASH_EXACT);
    store_at(last_bucket_key, 3, 2, MOVE_Z, HASH_EXACT);
    killer1[0] = MOVE_X;
    historyheuristic[LIGHT][PAWN][44] = 7;
    const std::string text = capture_output([] { reset_tables(); });
    EXPECT_EQ(text, "Resetting historyheuristic...\nResetting killers...\nResetting hashtables...\n");
    EXPECT_EQ(probe_at(KEY_X, 0).best, NULL_MOVE);
    EXPECT_EQ(probe_at(first_bucket_key, 0).best, NULL_MOVE);
    EXPECT_EQ(probe_at(last_bucket_key, 0).best, NULL_MOVE);
    EXPECT_EQ(killer1[0], NULL_MOVE);
    EXPECT_EQ(historyheuristic[LIGHT][PAWN][44], 0);
}

// The UCI mode's Hash: a table of another size is empty, indexes by its own mask and zeroes what was
// written to it; memory the system refuses leaves the table as it was, entries and all.
TEST(TranspositionTableSize, ResizedTableWorksAtItsSizeAndARefusalKeepsTheOld) {
    init_engine_once();
    ASSERT_TRUE(resize_hash_table(MIN_HASH_BITS));
    EXPECT_EQ(hash_table_bytes(), sizeof(hash_entry) << MIN_HASH_BITS);
    EXPECT_EQ(hash_mask, (1u << MIN_HASH_BITS) - 2);
    // The low bits equal the new mask, which selects the last bucket. Bit 40 lies above the index
    // bits, so it counts in the key but not in the place.
    const uint64_t far_key = (uint64_t{1} << 40) | ((1u << MIN_HASH_BITS) - 2);
    EXPECT_EQ(probe_at(far_key, 0).best, NULL_MOVE);
    store_at(far_key, 4, 30, MOVE_X, HASH_EXACT);
    EXPECT_EQ(&bucket_slot(far_key, 0), &hashtable[(1u << MIN_HASH_BITS) - 2]);
    EXPECT_EQ(probe_at(far_key, 4).score, 30);
    // A block no machine has is refused, and the table's memory stays as it was, entry and all.
    void* const before = transposition_memory.data();
    EXPECT_FALSE(transposition_memory.allocate(size_t{1} << 62));
    EXPECT_EQ(transposition_memory.data(), before);
    EXPECT_EQ(transposition_memory.bytes(), sizeof(hash_entry) << MIN_HASH_BITS);
    EXPECT_EQ(probe_at(far_key, 4).score, 30);
    capture_output([] { clear_hash_tables(); });
    EXPECT_EQ(probe_at(far_key, 0).best, NULL_MOVE);
    // Later tests in this process expect the compiled size, so the small table must not outlive
    // this test.
    ASSERT_TRUE(resize_hash_table(KELDRA_HASH_BITS));
    EXPECT_EQ(hash_table_bytes(), HASH_TABLE_BYTES);
    EXPECT_EQ(hash_mask, HASH_ENTRIES - 2);
}

TEST(Killers, QuietCutOffMovesOnly) {
    set_position(START_FEN);
    const move m1 = make_move_value(64, 44, 0, 24);
    const move m2 = make_move_value(71, 52, 0, 0);
    store_killer(m1);
    // Storing the same move again must not copy it into killer2, which would waste the second slot
    // on a duplicate.
    store_killer(m1);
    EXPECT_EQ(killer1[0], m1);
    EXPECT_EQ(killer2[0], NULL_MOVE);
    store_killer(m2);
    EXPECT_EQ(killer1[0], m2);
    EXPECT_EQ(killer2[0], m1);
    // A capture, a promotion and an en passant capture are each ignored, so both killers keep
    // their quiet moves.
    store_killer(make_move_value(64, 53, 0, MOVE_CAPTURE | MOVE_PAWN));
    store_killer(make_move_value(14, 4, QUEEN, MOVE_PROMOTE | MOVE_PAWN));
    store_killer(make_move_value(64, 53, 0, MOVE_EP | MOVE_CAPTURE | MOVE_PAWN));
    EXPECT_EQ(killer1[0], m2);
    EXPECT_EQ(killer2[0], m1);
    set_position(START_FEN);
}
