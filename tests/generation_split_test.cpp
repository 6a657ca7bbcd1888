// The generator's two halves, the pseudo-legality test and the check test: noisy and quiet moves are all
// moves, each once; a move value from anywhere counts as pseudo-legal exactly when the
// generator gives it here; a move gives check exactly when making it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine_setup.h"
#include "rules/attacks.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/generation.h"
#include "rules/gives_check.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/notation.h"
#include "rules/position.h"
#include "rules/pseudo_legal.h"

namespace {

// The moves a generator appends, the move stack left as it was.
template <typename F>
std::vector<move> generated_by(F generate) {
    const int first = move_top;
    generate(game_position);
    std::vector<move> moves;
    for (int i = first; i < move_top; ++i) moves.push_back(move_stack[i].m);
    move_top = first;
    return moves;
}

std::vector<move> sorted(std::vector<move> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Positions along pseudo-random games from both start arrangements and from positions with castling,
// en passant and promotions in reach.
std::vector<std::string> sample_fens() {
    const std::vector<std::string> starts = {
        "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -",
        "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq -",
        "r4k3r/1P6P1/10/3pP5/10/10/1p6p1/R4K3R w KQkq d6",
        "5k4/PP3P3P/10/10/10/10/pp3p3p/5K4 b - -",
    };
    std::vector<std::string> fens;
    unsigned state = 2024;
    for (const std::string& start : starts) {
        for (int game = 0; game < 3; ++game) {
            set_position(start);
            for (int n = 0; n < 40; ++n) {
                char fen[FEN_TEXT_SIZE];
                write_fen(game_position, fen, sizeof fen);
                fens.push_back(fen);
                std::vector<move> legal;
                for (move m : generated_by(generate_moves_unscored))
                    if (makemove(game_position, m)) {
                        legal.push_back(m);
                        takeback(game_position);
                    }
                if (legal.empty()) break;
                state = state * 1103515245u + 12345u;
                makemove(game_position, legal[(state >> 16) % legal.size()]);
            }
        }
    }
    return fens;
}

}  // namespace

TEST(GenerationSplit, NoisyAndQuietMovesAreAllMovesOnce) {
    for (const std::string& fen : sample_fens()) {
        set_position(fen);
        std::vector<move> noisy = generated_by(generation::noisy_moves<generation::no_score>);
        const std::vector<move> quiet = generated_by(generation::quiet_moves<generation::no_score>);
        for (move m : noisy) EXPECT_TRUE(move_bits(m) & (MOVE_CAPTURE | MOVE_PROMOTE)) << fen;
        for (move m : quiet) EXPECT_FALSE(move_bits(m) & (MOVE_CAPTURE | MOVE_PROMOTE)) << fen;
        noisy.insert(noisy.end(), quiet.begin(), quiet.end());
        ASSERT_EQ(sorted(noisy), sorted(generated_by(generate_moves_unscored))) << fen;
    }
}

TEST(PseudoLegal, AgreesWithTheGeneratorOnMovesFromEverywhere) {
    const std::vector<std::string> fens = sample_fens();
    // Every move generated anywhere in the sample, and variants with wrong flags or promotions.
    std::set<move> candidates;
    for (const std::string& fen : fens) {
        set_position(fen);
        for (move m : generated_by(generate_moves_unscored)) {
            candidates.insert(m);
            candidates.insert(make_move_value(move_from(m), move_to(m), move_promote(m), move_bits(m) ^ MOVE_CAPTURE));
            candidates.insert(make_move_value(move_from(m), move_to(m), KING, move_bits(m) | MOVE_PROMOTE));
        }
    }
    candidates.insert(make_move_value(-1, 5, 0, 0));
    candidates.insert(make_move_value(5, SQUARES, 0, 0));
    for (const std::string& fen : fens) {
        set_position(fen);
        const std::vector<move> here = generated_by(generate_moves_unscored);
        const std::set<move> generated(here.begin(), here.end());
        for (move m : candidates)
            ASSERT_EQ(is_pseudo_legal(game_position, m), generated.count(m) == 1) << fen << " move " << m;
        EXPECT_FALSE(is_pseudo_legal(game_position, NULL_MOVE));
    }
}

TEST(GivesCheck, AgreesWithMakingTheMove) {
    int checks = 0;
    for (const std::string& fen : sample_fens()) {
        set_position(fen);
        for (move m : generated_by(generate_moves_unscored)) {
            const bool predicted = gives_check(game_position, m);
            if (!makemove(game_position, m)) continue;
            const bool actual = side_to_move_in_check(game_position);
            takeback(game_position);
            ASSERT_EQ(predicted, actual) << fen << " move " << move_to_text(m);
            checks += actual ? 1 : 0;
        }
    }
    EXPECT_GT(checks, 0);  // the sample has checks to find
}
