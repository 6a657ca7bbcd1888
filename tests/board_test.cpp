// Board tables: geometry, piece lists and pawn ranks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "classic/ordering.h"
#include "engine_setup.h"
#include "rules/attacks.h"
#include "rules/check.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/keys.h"
#include "rules/makemove.h"
#include "rules/movegen.h"

// Squares are numbered row * 10 + column from a8 = 0, so j8 is 9, a1 is 70 and j1 is 79. The
// mailbox puts a border around them, and its border cells hold -1.
TEST(Geometry, MailboxBorderAndKnightJumps) {
    for (int m = 0; m < MAILBOX_SIZE; ++m) {
        const int row = m / MAILBOX_WIDTH;
        const int col = m % MAILBOX_WIDTH;
        // Two border rows are needed above and below because a knight jumps two rows. One column
        // on each side is enough: a jump two columns left from the a-file lands in column 11 of
        // the row before, which is border too.
        if (row < 2 || row > 9 || col == 0 || col == 11) {
            EXPECT_EQ(mailbox144_to_80[m], -1) << m;
        }
    }
    // Going from board to mailbox and back must return the same square, so that an offset added in
    // mailbox terms starts from the right cell.
    for (int s = 0; s < SQUARES; ++s) EXPECT_EQ(mailbox144_to_80[mailbox80_to_144[s]], s);
    auto knight_targets = [](int s) {
        std::vector<int> t;
        for (int d : move_offsets[KNIGHT])
            if (step_square(s, d) >= 0) t.push_back(step_square(s, d));
        std::sort(t.begin(), t.end());
        return t;
    };
    // The lists are sorted, so the order of the knight offsets does not matter. b3 is row 5,
    // column 1, hence 51; c2 is row 6, column 2, hence 62.
    EXPECT_EQ(knight_targets(SQ_A1), (std::vector<int>{51, 62}));  // b3, c2
    EXPECT_EQ(knight_targets(SQ_J8), (std::vector<int>{17, 28}));  // h7, i6
}

TEST(PieceLists, RemoveMovesLastEntryIntoGap) {
    set_position("10/10/10/10/10/10/10/NN1N6 w - -");
    // A reference, so the checks below see each change to the list without fetching it again. The
    // knights stand on 70, 71 and 73.
    piece_list& knights = piecelist[LIGHT][KNIGHT];
    ASSERT_EQ(knights.count, 3);
    piecelist_remove(game_position, 70, LIGHT, KNIGHT);  // first entry: the third moves into slot 0
    EXPECT_EQ(knights.count, 2);
    EXPECT_EQ(knights.squares[0], 73);
    EXPECT_EQ(knights.squares[1], 71);
    EXPECT_EQ(board2pl[73], 0);
    EXPECT_EQ(board2pl[70], -1);
    piecelist_remove(game_position, 71, LIGHT, KNIGHT);  // last entry: the others stay
    EXPECT_EQ(knights.count, 1);
    EXPECT_EQ(knights.squares[0], 73);
    // A move rewrites the entry in place: slot 0 goes from 73 to 55, and board2pl, the way back
    // from square to slot, follows.
    piecelist_move(game_position, 73, 55, LIGHT, KNIGHT);
    EXPECT_EQ(knights.squares[0], 55);
    EXPECT_EQ(board2pl[55], 0);
    EXPECT_EQ(board2pl[73], -1);
}

// pawn_rank holds the row of a side's rearmost pawn by file, with files counted from 1: the
// greatest row for LIGHT, the smallest for DARK. A file without a pawn holds 0 for LIGHT and 7 for
// DARK, and the border files 0 and 11 hold the same values.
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
    // The column argument counts from 0 while the table counts from 1, so column 4 is read back as
    // entry 5. Only the two board arrays were cleared by hand; the row 3 found here is that of the
    // pawn on e5.
    update_pawn_rank(game_position, LIGHT, 4, 0, 1);
    EXPECT_EQ(pawn_rank[LIGHT][5], 3);
    update_pawn_rank(game_position, DARK, 1, 0, 1);
    EXPECT_EQ(pawn_rank[DARK][2], 3);
}

// Pawns are counted apart from the other pieces: ten pawns make the 1000, and piece_material does
// not include them.
TEST(Material, StartPosition) {
    set_position(START_FEN);
    EXPECT_EQ(piece_material[LIGHT], 14399);
    EXPECT_EQ(piece_material[DARK], 14399);
    EXPECT_EQ(pawn_material[LIGHT], 1000);
    EXPECT_EQ(pawn_material[DARK], 1000);
}

namespace {

// The moves generated for the current position, in generation order.
std::vector<move_entry> generated(void (*generator)()) {
    // The generators append to the shared move_stack at move_top. The new entries are copied out
    // and move_top is put back, so repeated calls leave the stack as it was.
    const int first = move_top;
    generator();
    std::vector<move_entry> moves(move_stack + first, move_stack + move_top);
    move_top = first;
    return moves;
}

// Counts moves whose flags equal `bits` exactly, not those that merely contain them: a double pawn
// step, which also carries MOVE_PAWN2, is not counted under MOVE_PAWN alone.
int count_with(const std::vector<move_entry>& moves, int bits) {
    int n = 0;
    for (const move_entry& e : moves)
        if (move_bits(e.m) == bits) ++n;
    return n;
}

// Everything makemove and takeback must restore, as one comparable snapshot.
struct position_snapshot {
    int color_board[SQUARES];
    int piece_board[SQUARES];
    // materials holds piece material at 0 and 1 and pawn material at 2 and 3, LIGHT first in each
    // pair.
    int side_to_move, castling, ep, fifty, kings[2], materials[4], ranks[2][12], top, plies;
    uint64_t key, pawn_key;
    // Raw bytes of the nine square sets: the occupied set, then two each, one per side, for
    // colors, diagonal movers, line movers and knight jumpers.
    unsigned char sets[9][sizeof(square_set)];
    // Compares every byte, padding included, so it is meaningful only between snapshots that were
    // zeroed before being filled.
    bool operator==(const position_snapshot& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

position_snapshot snapshot() {
    position_snapshot s;
    // Clears the padding as well; without this, two equal positions could compare as different.
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.color_board, color, sizeof color);
    std::memcpy(s.piece_board, piece, sizeof piece);
    s.side_to_move = side;
    s.castling = castle_rights;
    s.ep = ep_square;
    s.fifty = fifty_count;
    s.kings[0] = king_square[0];
    s.kings[1] = king_square[1];
    s.materials[0] = piece_material[0];
    s.materials[1] = piece_material[1];
    s.materials[2] = pawn_material[0];
    s.materials[3] = pawn_material[1];
    std::memcpy(s.ranks, pawn_rank, sizeof pawn_rank);
    s.top = move_top;
    s.plies = game_ply;
    s.key = dynhash;
    s.pawn_key = pawn_dynhash;
    const square_set* sets[] = {&occupied,          &color_sets[0],   &color_sets[1],
                                &diagonal_movers[0], &diagonal_movers[1], &line_movers[0],
                                &line_movers[1],    &knight_jumpers[0], &knight_jumpers[1]};
    for (int i = 0; i < 9; ++i) std::memcpy(s.sets[i], sets[i], sizeof(square_set));
    return s;
}

// Keys, material, pawn ranks and square sets equal their recomputation from the board.
void expect_derived_tables_in_step() {
    // Both the return value 0 and empty output are expected from the check, which is why it runs
    // inside capture_output.
    EXPECT_EQ(capture_output([] { EXPECT_EQ(check_square_sets(game_position), 0); }), "");
    // The recomputing calls overwrite the globals, so the incrementally kept values are copied
    // first and compared afterwards. The same pattern repeats for pawn ranks and material. When
    // all agree, the position is left unchanged and a later takeback still works.
    const uint64_t key = dynhash, pawn_key = pawn_dynhash;
    compute_hash(game_position);
    EXPECT_EQ(key, dynhash);
    EXPECT_EQ(pawn_key, pawn_dynhash);
    int ranks[2][12];
    std::memcpy(ranks, pawn_rank, sizeof ranks);
    init_pawn_rank(game_position);
    EXPECT_EQ(std::memcmp(ranks, pawn_rank, sizeof ranks), 0);
    const int pieces[2] = {piece_material[0], piece_material[1]};
    const int pawns[2] = {pawn_material[0], pawn_material[1]};
    init_material(game_position);
    EXPECT_EQ(pieces[0], piece_material[0]);
    EXPECT_EQ(pieces[1], piece_material[1]);
    EXPECT_EQ(pawns[0], pawn_material[0]);
    EXPECT_EQ(pawns[1], pawn_material[1]);
    // board2pl and piecelist must be inverses: following a square to its slot and back has to give
    // the same square, and an empty square has slot -1.
    for (int s = 0; s < SQUARES; ++s) {
        if (color[s] == EMPTY) {
            EXPECT_EQ(board2pl[s], -1);
        } else {
            EXPECT_EQ(piecelist[color[s]][piece[s]].squares[board2pl[s]], s);
        }
    }
}

}  // namespace

TEST(Generation, StartPositionMovesAndNoCaptures) {
    set_position(START_FEN);
    const auto moves = generated(generate_moves);
    EXPECT_EQ(moves.size(), 28u);
    // Two counts are needed because count_with matches flags exactly: single and double steps
    // together make 20, which leaves 8 of the 28 moves to the pieces.
    EXPECT_EQ(count_with(moves, MOVE_PAWN) + count_with(moves, MOVE_PAWN | MOVE_PAWN2), 20);
    EXPECT_TRUE(generated(generate_captures).empty());
    // Unscored generation yields the same moves in the same order.
    const auto plain = generated([] { generate_moves_unscored(game_position); });
    ASSERT_EQ(plain.size(), moves.size());
    for (size_t i = 0; i < moves.size(); ++i) EXPECT_EQ(plain[i].m, moves[i].m);
}

TEST(Generation, PromotionsFromBothGeneratorsWithTheirScores) {
    // A LIGHT pawn on b7 can step to b8 or take the rook on a8; the edge pawn on j7 never wraps.
    set_position("r4k4/1P7P/10/10/10/10/10/5K4 w - -");
    // The capture generator must also yield promotions by a plain step, so both generators are
    // held to the same lists.
    for (auto generator : {generate_moves, generate_captures}) {
        const auto moves = generated(generator);
        std::vector<int> step_scores, capture_promotions;
        for (const move_entry& e : moves) {
            // The origin is tested because the pawn on j7 (square 19) can promote on j8 too and
            // would add six more scores. The capture list needs no such test: the rook on a8 is
            // the only piece a pawn can take.
            if (move_bits(e.m) == (MOVE_PAWN | MOVE_PROMOTE) && move_from(e.m) == 11) step_scores.push_back(e.score);
            if (move_bits(e.m) == (MOVE_PAWN | MOVE_PROMOTE | MOVE_CAPTURE)) capture_promotions.push_back(move_promote(e.m));
        }
        EXPECT_EQ(step_scores, (std::vector<int>{1000010, 1000020, 1000030, 1000040, 1000050, 1000060}));
        EXPECT_EQ(capture_promotions, (std::vector<int>{KNIGHT, BISHOP, ROOK, ARCHBISHOP, CHANCELLOR, QUEEN}));
        for (const move_entry& e : moves) EXPECT_NE(move_to(e.m), 10) << "j7 pawn wrapped onto a7";
    }
}

TEST(Generation, CastlingCandidateNeedsOnlyTheDestinationEmpty) {
    set_position("5k4/10/10/10/10/10/10/R2B1K1N1R w KQ -");
    const auto moves = generated(generate_moves);
    // Generation offers both castlings because i1 and c1 are empty, although the knight on h1 and
    // the bishop on d1 stand in the way. The refusal comes only when the move is played.
    EXPECT_EQ(count_with(moves, MOVE_CASTLE), 2);
    EXPECT_EQ(play_text_move("f1i1"), 0);  // h1 is occupied
    EXPECT_EQ(play_text_move("f1c1"), 0);  // d1 is occupied
}

TEST(Generation, EnPassantScoredAsQuietMove) {
    set_position("5k4/10/10/3pP5/10/10/10/5K4 w - d6");
    // Plants the en passant capture e5 (34) to d6 (23) as a killer, so that the full generator's
    // score of 500000 shows it being ranked like a quiet move.
    killer1[0] = make_move_value(34, 23, 0, MOVE_EP | MOVE_CAPTURE | MOVE_PAWN);
    for (const move_entry& e : generated(generate_moves))
        if (move_bits(e.m) & MOVE_EP) {
            EXPECT_EQ(e.score, 500000);
        }
    // The killer and history tables are shared globals, so both planted values are cleared again
    // before other tests use them.
    killer1[0] = 0;
    // The history entry is indexed by side, piece and target square; the capture generator has to
    // return exactly this 77 as the score.
    historyheuristic[LIGHT][PAWN][23] = 77;
    for (const move_entry& e : generated(generate_captures))
        if (move_bits(e.m) & MOVE_EP) {
            EXPECT_EQ(e.score, 77);
        }
    historyheuristic[LIGHT][PAWN][23] = 0;
}

TEST(Generation, ArchbishopsCaptureAsSlidersAndAsKnights) {
    // Archbishops on a4 and a1; DARK knights on b5, c5, b3 and c3.
    set_position("5k4/10/10/1nn7/A9/1nn7/10/A4K4 w - -");
    std::vector<std::pair<int, int>> captures;
    for (const move_entry& e : generated(generate_captures)) captures.emplace_back(move_from(e.m), move_to(e.m));
    // Per piece: diagonal captures in direction order, then knight-jump captures.
    const std::vector<std::pair<int, int>> expected = {{40, 31}, {40, 51}, {40, 32}, {40, 52}, {70, 52}, {70, 51}};
    // Order counts as well as content. From a4 (40) the diagonals reach b5 (31) and b3 (51), then
    // the jumps reach c5 (32) and c3 (52). From a1 (70) the roles swap: c3 is on the diagonal and
    // b3 is the jump.
    EXPECT_EQ(captures, expected);
}

TEST(Attacks, EverySquareNextToTheKingIsAttacked) {
    set_position("5k4/10/10/10/4K5/10/10/10 w - -");
    for (int d : move_offsets[KING]) EXPECT_EQ(is_attacked(game_position, step_square(44, d), LIGHT), 1);
    // g4 (46) is two columns from the king on e4 (44), just out of its reach.
    EXPECT_EQ(is_attacked(game_position, 46, LIGHT), 0);
}

TEST(MakeMove, CastlingKingSideUpdatesEverything) {
    set_position("r4k3r/10/10/10/10/10/10/R4K3R w KQkq -");
    const position_snapshot before = snapshot();
    // The king goes from 75 to 78 and the rook from 79 to 77. LIGHT loses both rights, and the
    // fifty-move count rises to 1 since castling is neither a capture nor a pawn move.
    ASSERT_EQ(play_text_move("f1i1"), 1);
    EXPECT_EQ(piece[78], KING);
    EXPECT_EQ(piece[77], ROOK);
    EXPECT_EQ(piece[79], EMPTY);
    EXPECT_EQ(king_square[LIGHT], 78);
    EXPECT_EQ(castle_rights, CASTLE_DARK_KING | CASTLE_DARK_QUEEN);
    EXPECT_EQ(fifty_count, 1);
    expect_derived_tables_in_step();
    takeback(game_position);
    EXPECT_TRUE(snapshot() == before);
}

TEST(MakeMove, DoubleStepSetsEnPassantOnlyWhenCapturable) {
    set_position("5k4/10/10/10/3p6/10/4P4P/5K4 w - -");
    // From j4 no DARK pawn stands beside the pawn, so no square is set. After e2e4 the pawn on d4
    // is a neighbor and the skipped square e3 (54) is recorded.
    ASSERT_EQ(play_text_move("j2j4"), 1);
    EXPECT_EQ(ep_square, NO_SQUARE);
    expect_derived_tables_in_step();
    takeback(game_position);
    ASSERT_EQ(play_text_move("e2e4"), 1);
    EXPECT_EQ(ep_square, 54);
    expect_derived_tables_in_step();
    // Pinned capturer: the square is still set and keyed.
    set_position("5K4/10/10/10/R2p4k1/10/4P5/10 w - -");
    ASSERT_EQ(play_text_move("e2e4"), 1);
    EXPECT_EQ(ep_square, 54);
    expect_derived_tables_in_step();
    // The capture would take both d4 and e4 off the fourth rank and open the line from the rook on
    // a4 to the king on i4, so it is refused.
    EXPECT_EQ(play_text_move("d4e3"), 0);
}

TEST(MakeMove, CapturesClearRightsAndPromotionCaptureUpdatesMaterial) {
    set_position("r4k4/1P8/10/10/10/10/10/R4K3R w KQq -");
    const position_snapshot before = snapshot();
    ASSERT_EQ(play_text_move("b7a8c"), 1);
    // Taking the rook on its home square a8 ends DARK's queen-side right, even though DARK has not
    // moved.
    EXPECT_EQ(castle_rights, CASTLE_LIGHT_KING | CASTLE_LIGHT_QUEEN);
    EXPECT_EQ(piecelist[DARK][ROOK].count, 0);
    EXPECT_EQ(piecelist[LIGHT][PAWN].count, 0);
    EXPECT_EQ(piecelist[LIGHT][CHANCELLOR].count, 1);
    EXPECT_EQ(pawn_material[LIGHT], 0);
    // The pawn leaves pawn_material and the chancellor's 825 enters piece_material, while DARK
    // loses the rook's 475.
    EXPECT_EQ(piece_material[LIGHT], before.materials[0] + 825);
    EXPECT_EQ(piece_material[DARK], before.materials[1] - 475);
    expect_derived_tables_in_step();
    takeback(game_position);
    EXPECT_TRUE(snapshot() == before);
    // A king step drops both LIGHT rights at once, leaving only DARK's queen-side one.
    ASSERT_EQ(play_text_move("f1e1"), 1);
    EXPECT_EQ(castle_rights, CASTLE_DARK_QUEEN);
}

TEST(MakeMove, RandomGamesKeepDerivedTablesInStep) {
    set_position(START_FEN);
    // A fixed seed with unsigned arithmetic, which wraps by definition, makes the same games come
    // up in each run.
    unsigned state = 12345;
    for (int game = 0; game < 20; ++game) {
        set_position(START_FEN);
        for (int plyc = 0; plyc < 120; ++plyc) {
            const auto moves = generated(generate_moves);
            std::vector<move> legal;
            for (const move_entry& e : moves) {
                const position_snapshot before = snapshot();
                // The key is predicted before the move is made, from the unchanged position, and
                // compared with the real one only if the move proves legal.
                const uint64_t key_after = key_after_move(game_position, e.m);
                if (makemove(game_position, e.m)) {
                    EXPECT_EQ(dynhash, key_after);  // the key the hash bucket is loaded for
                    legal.push_back(e.m);
                    takeback(game_position);
                }
                // Checked for legal and illegal moves alike. takeback runs only after a successful
                // makemove, so a refused move must have restored the position by itself, move_top
                // and game_ply included.
                ASSERT_TRUE(snapshot() == before);
            }
            // No legal move means mate or stalemate; the game ends and the next one starts from
            // the initial position.
            if (legal.empty()) break;
            state = state * 1103515245u + 12345u;
            ASSERT_EQ(makemove(game_position, legal[(state >> 16) % legal.size()]), 1);
            expect_derived_tables_in_step();
        }
    }
}

TEST(MakeMove, NullMoveTogglesSideAndClearsEnPassant) {
    set_position("5k4/10/10/10/10/10/4P5/5K4 w - -");
    set_position("5k4/10/10/10/3pP5/10/10/5K4 b - e3");
    const position_snapshot before = snapshot();
    const uint64_t key = dynhash;
    make_null_move(game_position);
    EXPECT_EQ(side, LIGHT);
    EXPECT_EQ(ep_square, NO_SQUARE);
    EXPECT_EQ(fifty_count, 1);
    EXPECT_EQ(null_nesting, 1);
    // Passing changes the key by exactly two terms: the side to move, and the en passant square e3
    // (54) that is cleared.
    EXPECT_EQ(dynhash, key ^ hash_side_key ^ hash_ep_keys[54]);
    takeback(game_position);
    // null_nesting is not part of the snapshot, so it is checked separately after the ordinary
    // takeback has undone the pass.
    EXPECT_EQ(null_nesting, 0);
    EXPECT_TRUE(snapshot() == before);
}
