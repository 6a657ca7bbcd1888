// Position keys: the generator's fixed values and the keys of known positions.
#include <gtest/gtest.h>

#include "board.h"
#include "engine_setup.h"
#include "fen.h"
#include "hash.h"

TEST(Keys, GeneratorStartsWithKnownValues) {
    init_engine_once();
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
    EXPECT_EQ(dynhash ^ white, hash_side_key);
    EXPECT_EQ(pawn_dynhash, 0xE82A8592E76C9748ull);
    set_position("rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w - -");
    EXPECT_EQ(dynhash, white);
}
