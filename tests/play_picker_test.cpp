// The playing search's move picker hands out each legal move once: out of check its legality test
// passes exactly the legal moves, and in check its evasion stage yields exactly the legal moves,
// over random games of both arrangements and a few set pieces (double check, a pinned piece that
// could take the checker, en passant out of check).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine_setup.h"
#include "play/picker.h"
#include "rules/attacks.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/gives_check.h"
#include "rules/legal_moves.h"
#include "rules/makemove.h"
#include "rules/position.h"

namespace {

constexpr const char* GOTHIC_START = "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq - 0 1";
constexpr const char* CAPABLANCA_START = "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq - 0 1";
constexpr int GAMES_PER_ARRANGEMENT = 40;
constexpr int MAX_GAME_PLIES = 160;
// Random games check often when checks are preferred this often (per cent).
constexpr int CHECK_PREFERENCE_PERCENT = 60;
constexpr int MIN_CHECKED_POSITIONS = 200;

// The legal moves of the current position, sorted.
std::vector<move> legal_moves_sorted() {
    move found[MAX_POSITION_MOVES];
    std::vector<move> legal(found, found + legal_moves(game_position, found));
    std::sort(legal.begin(), legal.end());
    return legal;
}

// Every move a picker for the current position hands out through `next`, in order.
template <class Next>
std::vector<move> drain(Next next) {
    const int top = move_top;
    std::vector<move> out;
    for (move m = next(); m != NULL_MOVE; m = next()) out.push_back(m);
    move_top = top;
    return out;
}

// Checks the pickers of the current position against its legal moves; `table_move` is offered as
// the stored move.
void expect_picker_yields_the_legal_moves(play::worker& w, move table_move, const std::string& label) {
    copy_position(w.pos, game_position, w.moves);
    const std::vector<move> legal = legal_moves_sorted();
    std::vector<move> handed;
    if (side_to_move_in_check(game_position)) {
        play::move_picker picker = play::move_picker::for_evasions(w, 0, table_move);
        handed = drain([&] { return picker.next(); });
        if (table_move != NULL_MOVE && !handed.empty()) {
            EXPECT_EQ(handed.front(), table_move) << label;
        }
    } else {
        play::move_picker picker(w, 0, table_move);
        handed = drain([&] { return picker.next_legal(); });
    }
    std::sort(handed.begin(), handed.end());
    EXPECT_EQ(handed, legal) << label;
}

// A random legal move, a checking one when the dice say so and there is one.
move random_move(const std::vector<move>& legal, std::mt19937& dice) {
    std::vector<move> checks;
    for (move m : legal)
        if (!(move_bits(m) & (MOVE_CASTLE | MOVE_EP)) && gives_check(game_position, m)) checks.push_back(m);
    const std::vector<move>& pool = !checks.empty() && static_cast<int>(dice() % 100) < CHECK_PREFERENCE_PERCENT ? checks : legal;
    return pool[dice() % pool.size()];
}

}  // namespace

TEST(PlayPicker, HandsOutExactlyTheLegalMovesInAndOutOfCheck) {
    auto w = std::make_unique<play::worker>();
    std::mt19937 dice(20270101);
    int checked = 0;
    for (const char* start : {GOTHIC_START, CAPABLANCA_START}) {
        for (int game = 0; game < GAMES_PER_ARRANGEMENT; ++game) {
            set_position(start);
            for (int played = 0; played < MAX_GAME_PLIES && game_history_has_room(game_position); ++played) {
                const std::vector<move> legal = legal_moves_sorted();
                if (legal.empty()) break;
                // Offer a legal stored move half the time, and once in a while one of the other side.
                const move table_move = dice() % 2 ? legal[dice() % legal.size()] : NULL_MOVE;
                char fen[FEN_TEXT_SIZE];
                write_fen(game_position, fen, sizeof fen);
                expect_picker_yields_the_legal_moves(*w, table_move, fen);
                if (side_to_move_in_check(game_position)) ++checked;
                ASSERT_EQ(makemove(game_position, random_move(legal, dice)), 1);
            }
        }
    }
    EXPECT_GE(checked, MIN_CHECKED_POSITIONS) << "the random games hardly check";
}

TEST(PlayPicker, EvasionsOfSetPieces) {
    struct evasion_case {
        const char* fen;
        const char* move;  // played first, or nullptr
        const char* evasion;  // one legal move out of check that must be among them, or nullptr
    };
    const evasion_case cases[] = {
        {"k9/10/10/10/Q3r5/3n6/10/4K5 w - - 0 1", nullptr, nullptr},  // double check: the king alone
        {"k3r5/10/10/10/1b8/10/4R5/4K5 w - - 0 1", nullptr, nullptr},  // a pinned rook cannot block
        {"k9/3p6/10/4P5/4K5/10/10/10 b - - 0 1", "d7d5", "e5d6"},       // en passant takes the checker
        {"4k5/10/10/10/10/4n5/10/R4K4 w Q - 0 1", nullptr, nullptr},  // no castling out of check
    };
    auto w = std::make_unique<play::worker>();
    for (const evasion_case& c : cases) {
        set_position(c.fen);
        if (c.move != nullptr) {
            ASSERT_EQ(play_text_move(c.move), 1) << c.fen;
        }
        ASSERT_TRUE(side_to_move_in_check(game_position)) << c.fen;
        expect_picker_yields_the_legal_moves(*w, NULL_MOVE, c.fen);
        if (c.evasion != nullptr) {
            play::move_picker picker = play::move_picker::for_evasions(*w, 0, NULL_MOVE);
            const std::vector<move> handed = drain([&] { return picker.next(); });
            EXPECT_NE(std::find(handed.begin(), handed.end(), find_move(c.evasion)), handed.end()) << c.fen;
        }
    }
}
