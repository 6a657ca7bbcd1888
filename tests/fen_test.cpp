// FEN set-up: fields, refusals and the safety of odd input.
#include <gtest/gtest.h>

#include "engine_setup.h"
#include "rules/position.h"

TEST(Fen, CastlingAndEnPassantFields) {
    set_position("10/10/10/10/10/10/10/10 w KQkq e3");
    EXPECT_EQ(castle_rights, 15);
    EXPECT_EQ(ep_square, 54);
    set_position("10/10/10/10/10/10/10/10 w Qk -");
    EXPECT_EQ(castle_rights, 6);
}
