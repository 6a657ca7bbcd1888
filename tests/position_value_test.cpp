// The position as a value: a copy plays and takes back on its own, leaving the position it was
// copied from as it was, and two searches of two positions at once on two threads find exactly what
// each finds alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "engine_setup.h"
#include "play/search.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/legal_moves.h"
#include "rules/makemove.h"
#include "rules/position.h"
#include "search_fixture.h"

namespace {

constexpr int RANDOM_PLIES = 60;
constexpr int SIDE_BY_SIDE_DEPTH = 9;

// The squares of one piece list, in square order.
std::vector<int> listed_squares(const piece_list& l) {
    std::vector<int> squares(l.squares, l.squares + l.count);
    std::sort(squares.begin(), squares.end());
    return squares;
}

// Whether two positions agree on the board and everything derived from it (the order within a piece
// list aside: taking back a capture reorders it), and on the game so far.
void expect_same_position(const position& a, const position& b, const char* label) {
    EXPECT_EQ(std::memcmp(a.color, b.color, sizeof a.color), 0) << label;
    EXPECT_EQ(std::memcmp(a.piece, b.piece, sizeof a.piece), 0) << label;
    for (int c = LIGHT; c <= DARK; ++c)
        for (int p = 0; p < PIECE_KINDS; ++p)
            EXPECT_EQ(listed_squares(a.piecelist[c][p]), listed_squares(b.piecelist[c][p])) << label;
    EXPECT_EQ(std::memcmp(a.pawn_rank, b.pawn_rank, sizeof a.pawn_rank), 0) << label;
    EXPECT_EQ(std::memcmp(a.piece_material, b.piece_material, sizeof a.piece_material), 0) << label;
    EXPECT_EQ(std::memcmp(a.pawn_material, b.pawn_material, sizeof a.pawn_material), 0) << label;
    EXPECT_EQ(std::memcmp(a.king_square, b.king_square, sizeof a.king_square), 0) << label;
    EXPECT_EQ(a.occupied, b.occupied) << label;
    for (int c = LIGHT; c <= DARK; ++c) {
        EXPECT_EQ(a.color_sets[c], b.color_sets[c]) << label;
        EXPECT_EQ(a.diagonal_movers[c], b.diagonal_movers[c]) << label;
        EXPECT_EQ(a.line_movers[c], b.line_movers[c]) << label;
        EXPECT_EQ(a.knight_jumpers[c], b.knight_jumpers[c]) << label;
    }
    EXPECT_EQ(a.side, b.side) << label;
    EXPECT_EQ(a.castle_rights, b.castle_rights) << label;
    EXPECT_EQ(a.ep_square, b.ep_square) << label;
    EXPECT_EQ(a.fifty_count, b.fifty_count) << label;
    EXPECT_EQ(a.dynhash, b.dynhash) << label;
    EXPECT_EQ(a.pawn_dynhash, b.pawn_dynhash) << label;
    EXPECT_EQ(a.game_ply, b.game_ply) << label;
    EXPECT_EQ(a.position_serial, b.position_serial) << label;
    for (int i = 0; i < a.game_ply; ++i) EXPECT_EQ(a.game_history[i].dynhash, b.game_history[i].dynhash) << label;
}

// Plays random legal moves on p, then takes them all back.
void play_and_take_back(position& p, std::mt19937& dice) {
    int made = 0;
    for (; made < RANDOM_PLIES; ++made) {
        move legal[MAX_POSITION_MOVES];
        const int count = legal_moves(p, legal);
        if (count == 0) break;
        ASSERT_EQ(makemove(p, legal[dice() % count]), 1);
    }
    for (; made > 0; --made) takeback(p);
}

// A worker with a small table of its own.
struct lone_searcher {
    small_table memory;
    std::unique_ptr<play::worker> w = std::make_unique<play::worker>();
    // What a search of `root` to the test's depth finds: the move, its score and the nodes.
    std::vector<uint64_t> search(const position& root) {
        silent_listener listener;
        search_limits limits;
        limits.depth = SIDE_BY_SIDE_DEPTH;
        const play::search_result r = play::run_search(*w, root, memory.table, limits, listener);
        return {static_cast<uint64_t>(r.best), static_cast<uint64_t>(r.score), w->nodes};
    }
};

}  // namespace

TEST(PositionValue, ACopyPlaysAndTakesBackOnItsOwn) {
    std::mt19937 dice(30);
    const char* starts[] = {
        START_FEN,
        "r1bqckabnr/pp1n3ppp/2ppp1p3/5p4/P2PP5/1PP4N2/5PPPPP/RNBQCKAB1R w KQkq -",
        "k9/3p6/10/4P5/4K5/10/10/10 b - -",
    };
    for (const char* fen : starts) {
        set_position(fen);
        // A game record before the copy, for the draw rules the copy reads.
        ASSERT_EQ(makemove(game_position, first_legal_move(game_position)), 1);
        const auto original = std::make_unique<position>(game_position);
        const auto moves = std::make_unique<move_entry[]>(MAX_POSITION_MOVES * 2);
        const auto copy = std::make_unique<position>();
        copy_position(*copy, game_position, moves.get());
        play_and_take_back(*copy, dice);
        expect_same_position(*copy, *original, fen);
        EXPECT_EQ(std::memcmp(&game_position, original.get(), sizeof game_position), 0) << "the original changed";
        EXPECT_EQ(copy->move_top, 0) << fen;
        EXPECT_EQ(game_position.move_stack, game_move_stack) << fen;
    }
}

TEST(PositionValue, TwoSearchesSideBySideFindWhatEachFindsAlone) {
    const char* fens[] = {
        "rnb2k1bnr/ppppqpp1pp/6cpa1/4p5/4P3P1/2P2A1N1B/PP1P1PPP1P/RNBQCK3R w KQkq -",
        "r2q1k4/pppb1p3p/3p6/3PpP2pa/PP3br3/5C2P1/1BQP2P2P/2KR3B1R w q -",
    };
    std::unique_ptr<position> roots[2];
    for (int i = 0; i < 2; ++i) {
        roots[i] = std::make_unique<position>();
        setup_position(*roots[i], fens[i]);
    }
    std::vector<uint64_t> alone[2];
    for (int i = 0; i < 2; ++i) alone[i] = lone_searcher().search(*roots[i]);
    std::vector<uint64_t> together[2];
    lone_searcher searchers[2];
    std::thread other([&] { together[1] = searchers[1].search(*roots[1]); });
    together[0] = searchers[0].search(*roots[0]);
    other.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(together[i], alone[i]) << fens[i];
        char fen[FEN_TEXT_SIZE];
        write_fen(*roots[i], fen, sizeof fen);
        EXPECT_STREQ(fen, fens[i]) << "the root changed";
    }
}
