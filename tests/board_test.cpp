// Board tables: geometry, piece lists and pawn ranks.
#include <gtest/gtest.h>

#include "board.h"
#include "engine_setup.h"
#include "fen.h"

TEST(Geometry, MailboxBorderAndKnightJumps) {
    for (int m = 0; m < MAILBOX_SIZE; ++m) {
        const int row = m / MAILBOX_WIDTH;
        const int col = m % MAILBOX_WIDTH;
        if (row < 2 || row > 9 || col == 0 || col == 11) {
            EXPECT_EQ(mailbox144_to_80[m], -1) << m;
        }
    }
    for (int s = 0; s < SQUARES; ++s) EXPECT_EQ(mailbox144_to_80[mailbox80_to_144[s]], s);
    auto knight_targets = [](int s) {
        std::vector<int> t;
        for (int d : move_offsets[KNIGHT])
            if (step_square(s, d) >= 0) t.push_back(step_square(s, d));
        std::sort(t.begin(), t.end());
        return t;
    };
    EXPECT_EQ(knight_targets(SQ_A1), (std::vector<int>{51, 62}));  // b3, c2
    EXPECT_EQ(knight_targets(SQ_J8), (std::vector<int>{17, 28}));  // h7, i6
}

TEST(PieceLists, RemoveMovesLastEntryIntoGap) {
    set_position("10/10/10/10/10/10/10/NN1N6 w - -");
    piece_list& knights = piecelist[LIGHT][KNIGHT];
    ASSERT_EQ(knights.count, 3);
    piecelist_remove(70, LIGHT, KNIGHT);  // first entry: the third moves into slot 0
    EXPECT_EQ(knights.count, 2);
    EXPECT_EQ(knights.squares[0], 73);
    EXPECT_EQ(knights.squares[1], 71);
    EXPECT_EQ(board2pl[73], 0);
    EXPECT_EQ(board2pl[70], -1);
    piecelist_remove(71, LIGHT, KNIGHT);  // last entry: the others stay
    EXPECT_EQ(knights.count, 1);
    EXPECT_EQ(knights.squares[0], 73);
    piecelist_move(73, 55, LIGHT, KNIGHT);
    EXPECT_EQ(knights.squares[0], 55);
    EXPECT_EQ(board2pl[55], 0);
    EXPECT_EQ(board2pl[73], -1);
}

TEST(PawnRank, StartPositionAndRearmostPawns) {
    set_position(START_FEN);
    for (int f = 1; f <= 10; ++f) {
        EXPECT_EQ(pawn_rank[LIGHT][f], 6);
        EXPECT_EQ(pawn_rank[DARK][f], 1);
    }
    for (int border : {0, 11}) {
        EXPECT_EQ(pawn_rank[LIGHT][border], 0);
        EXPECT_EQ(pawn_rank[DARK][border], 7);
    }
    // Two LIGHT pawns on the e-file at rows 3 (e5) and 6 (e2), none elsewhere; one DARK pawn on b5.
    set_position("5k4/10/10/1p2P5/10/10/4P5/5K4 w - -");
    EXPECT_EQ(pawn_rank[LIGHT][5], 6);
    EXPECT_EQ(pawn_rank[LIGHT][1], 0);
    EXPECT_EQ(pawn_rank[DARK][2], 3);
    EXPECT_EQ(pawn_rank[DARK][5], 7);
    // update_pawn_rank after removing the rear pawn by hand finds the front one.
    color[64] = piece[64] = EMPTY;
    update_pawn_rank(LIGHT, 4, 0, 1);
    EXPECT_EQ(pawn_rank[LIGHT][5], 3);
    update_pawn_rank(DARK, 1, 0, 1);
    EXPECT_EQ(pawn_rank[DARK][2], 3);
}

TEST(Material, StartPosition) {
    set_position(START_FEN);
    EXPECT_EQ(piece_material[LIGHT], 14399);
    EXPECT_EQ(piece_material[DARK], 14399);
    EXPECT_EQ(pawn_material[LIGHT], 1000);
    EXPECT_EQ(pawn_material[DARK], 1000);
}
