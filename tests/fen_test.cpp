// FEN set-up: fields, refusals and the safety of odd input.
#include <gtest/gtest.h>

#include "engine_setup.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/position.h"

TEST(Fen, CastlingAndEnPassantFields) {
    set_position("10/10/10/10/10/10/10/10 w KQkq e3");
    EXPECT_EQ(castle_rights, 15);
    EXPECT_EQ(ep_square, 54);
    set_position("10/10/10/10/10/10/10/10 w Qk -");
    EXPECT_EQ(castle_rights, 6);
}

// The board field as set-up reads it and getfen writes it back: a final run of empty squares is
// written on every rank, and a run of "0" stands for a whole empty rank. The console refuses these
// positions for want of kings; set-up itself reads any board.
TEST(Fen, EmptyRunsRoundTrip) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"R9/10/10/10/10/10/10/R9 w - -", "R9/10/10/10/10/10/10/R9 w - -"},
        {"0/0/0/0/0/0/0/4K5 b - -", "10/10/10/10/10/10/10/4K5 b - -"},
    };
    for (const auto& c : cases) {
        set_position(c.in);
        char fen[FEN_TEXT_SIZE];
        write_fen(game_position, fen, sizeof fen);
        EXPECT_STREQ(fen, c.out) << c.in;
    }
}

// What the console's set-up counts before it places anything: every letter on the board that names
// a piece, surplus kings and pieces included, and nothing off the board.
TEST(Fen, PiecesCountedAsTheBoardFieldPlacesThem) {
    int counts[2][PIECE_KINDS];
    count_fen_pieces("NNNNNNNNNN/NNN2k4/10/10/10/10/10/K4K4K w - -", counts);
    EXPECT_EQ(counts[LIGHT][KNIGHT], 13);
    EXPECT_EQ(counts[LIGHT][KING], 2);  // the third king stands beyond the tenth file
    EXPECT_EQ(counts[DARK][KING], 1);
    count_fen_pieces("hello", counts);
    for (const auto& side_counts : counts)
        for (int k = PAWN; k < PIECE_KINDS; ++k) EXPECT_EQ(side_counts[k], 0);
}
