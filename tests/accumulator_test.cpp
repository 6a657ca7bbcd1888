// The accumulators: updated move by move (captures, promotions, castling, en passant and passes
// among them) they equal the ones made afresh from the board, over random games of both
// arrangements, with every kernel path.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine_setup.h"
#include "learn/self_play.h"
#include "network_fixture.h"
#include "play/accumulator_stack.h"
#include "rules/attacks.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/position.h"
#include "rules/variant_rules.h"

namespace {

constexpr int GAMES_PER_START = 10;
// Every ply made stays on the stack.
constexpr int MAX_GAME_PLIES = play::ACCUMULATOR_PLIES - 1;
constexpr int TAKEBACK_PER_MILLE = 150;
constexpr int PASS_PER_MILLE = 50;

// The legal moves of the current position.
std::vector<move> legal_moves() {
    const int first = move_top;
    generate_moves_unscored(game_position);
    std::vector<move> moves;
    for (int i = first; i < move_top; ++i)
        if (makemove(game_position, move_stack[i].m)) {
            moves.push_back(move_stack[i].m);
            takeback(game_position);
        }
    move_top = first;
    return moves;
}

// A random legal move; castling, en passant and promotions, rare in random play, are taken whenever
// they can be, and captures half the time.
move pick_move(const std::vector<move>& moves, std::mt19937& random) {
    std::vector<move> rare;
    std::vector<move> captures;
    for (move m : moves) {
        if (move_bits(m) & (MOVE_CASTLE | MOVE_EP | MOVE_PROMOTE)) rare.push_back(m);
        if (move_bits(m) & MOVE_CAPTURE) captures.push_back(m);
    }
    const std::vector<move>& from = !rare.empty() ? rare : !captures.empty() && random() % 2 ? captures : moves;
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
}

// Whether two accumulators hold the same entries.
bool same(const play::accumulator& a, const play::accumulator& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Plays one random game from `fen`, checking the stack against a fresh accumulator after every
// move, pass and takeback; returns the kinds of moves met (bits of MOVE_CAPTURE, MOVE_CASTLE, ...).
int check_random_game(const char* fen, const play::network_weights& w, const play::network_kernels& k,
                      std::mt19937& random) {
    set_position(fen);
    auto stack_storage = std::make_unique<play::accumulator_stack>();
    play::accumulator_stack& stack = *stack_storage;
    stack.reset(game_position, w, k);
    play::accumulator fresh;
    int seen = 0;
    int made = 0;
    for (int p = 0; p < MAX_GAME_PLIES; ++p) {
        const int roll = std::uniform_int_distribution<int>(0, 999)(random);
        if (roll < TAKEBACK_PER_MILLE && made > 0) {
            if (game_history[game_ply - 1].m == NULL_MOVE)
                unmake_null_move(game_position);
            else
                takeback(game_position);
            stack.pop();
            --made;
        } else if (roll < TAKEBACK_PER_MILLE + PASS_PER_MILLE && !side_to_move_in_check(game_position)) {
            make_null_move(game_position);
            stack.push_null();
            ++made;
        } else {
            const std::vector<move> moves = legal_moves();
            if (moves.empty()) break;
            const move m = pick_move(moves, random);
            seen |= move_bits(m);
            makemove(game_position, m);
            stack.push_move(game_position);
            ++made;
        }
        // Some plies go unevaluated, so that several updates are caught up at once.
        if (roll % 3 == 0) continue;
        play::refresh_accumulator(game_position, w, k, fresh);
        if (!same(stack.current(), fresh)) {
            ADD_FAILURE() << "ply " << p << " of " << fen;
            return seen;
        }
    }
    return seen;
}

// Both arrangements, and a position where castling both ways, en passant and promotions are near.
const char* const GAME_STARTS[] = {START_FEN, learn::CAPABLANCA_START_FEN, "r4k3r/pP8/10/10/2p7/10/3P6/R4K3R w KQkq -"};

TEST(Accumulator, MoveByMoveUpdatesEqualAFreshOneInBothArrangements) {
    init_engine_once();
    const auto w = random_network(9);
    const play::network_kernels* sets[play::MAX_KERNEL_SETS];
    const int count = play::runnable_kernels(sets);
    for (int s = 0; s < count; ++s) {
        SCOPED_TRACE(sets[s]->name);
        std::mt19937 random(21);
        int seen = 0;
        for (const char* fen : GAME_STARTS)
            for (int g = 0; g < GAMES_PER_START; ++g) seen |= check_random_game(fen, *w, *sets[s], random);
        // The games met every kind of change.
        for (int bits : {MOVE_CAPTURE, MOVE_CASTLE, MOVE_EP, MOVE_PROMOTE}) EXPECT_NE(seen & bits, 0) << bits;
    }
}

// Castling of random arrays, where king and rook may stand on each other's targets or the king on its
// own, and of embassy's king on e: the updates still equal a fresh accumulator.
TEST(Accumulator, CastlingOfEveryVariantUpdatesAsAFreshOne) {
    init_engine_once();
    const auto w = random_network(9);
    const play::network_kernels* sets[play::MAX_KERNEL_SETS];
    play::runnable_kernels(sets);
    const struct {
        const variant_rules& rules;
        const char* fen;
    } starts[] = {
        {RANDOM_ARRAY_RULES, "r1k6r/10/10/10/10/10/10/R1K6R w JAja -"},
        {RANDOM_ARRAY_RULES, "3k5r/pp8/10/10/10/10/PP8/2RK5R w JChj -"},
        {RANDOM_ARRAY_RULES, "r6k2/10/10/10/10/10/10/R6KR1 w IAa -"},
        {EMBASSY_RULES, "r3k4r/pP8/10/10/2p7/10/3P6/R3K4R w KQkq -"},
    };
    std::mt19937 random(5);
    for (const auto& start : starts) {
        game_position.variant = start.rules;
        int seen = 0;
        for (int g = 0; g < GAMES_PER_START; ++g) seen |= check_random_game(start.fen, *w, *sets[0], random);
        EXPECT_NE(seen & MOVE_CASTLE, 0) << start.fen;
    }
    game_position.variant = GOTHIC_RULES;
    set_position(START_FEN);
}

TEST(Accumulator, TheScoreIsTheSameByEveryKernelPath) {
    init_engine_once();
    const auto w = random_network(4);
    const play::network_kernels* sets[play::MAX_KERNEL_SETS];
    const int count = play::runnable_kernels(sets);
    for (const char* fen : {START_FEN, learn::CAPABLANCA_START_FEN, "4k5/10/10/3Pp5/10/10/10/4K5 w - e6"}) {
        set_position(fen);
        play::accumulator a;
        play::refresh_accumulator(game_position, *w, *sets[0], a);
        const int expected = play::accumulator_score(*w, *sets[0], a, side);
        for (int s = 1; s < count; ++s) {
            play::accumulator b;
            play::refresh_accumulator(game_position, *w, *sets[s], b);
            EXPECT_EQ(play::accumulator_score(*w, *sets[s], b, side), expected) << sets[s]->name << " " << fen;
        }
    }
}

}  // namespace
