// Strength levels and the mate search: an Elo asked for maps onto the calibrated levels, weaker levels
// search less and choose more widely, the draw among the lines never takes a move that allows a mate
// in one nor passes over a mate found; the mate search finds the shortest mate within N moves and
// nothing beyond them.
#include <gtest/gtest.h>

#include "engine_setup.h"
#include "play/mate_search.h"
#include "play/skill.h"
#include "rules/attacks.h"
#include "rules/game_position.h"
#include "rules/legal_moves.h"
#include "rules/makemove.h"
#include "rules/position.h"
#include "search_fixture.h"

namespace {

// The generated move that text names here (NULL_MOVE when none).
move move_of(const char* text) { return find_move(text); }

// Whether the side to move is checkmated.
bool is_checkmate() { return side_to_move_in_check(game_position) && !has_legal_move(game_position); }

// The knight on c2 guards the first rank; winning the bishop with it (c2d4) lets Ra8-a1 mate.
constexpr const char* BAIT = "r5k3/5ppp2/10/10/3b6/10/2N4PPP/9K w - -";

}  // namespace

TEST(Skill, EloMapsOntoTheCalibratedLevels) {
    const play::skill_point* p = play::SKILL_CALIBRATION;
    const int last = play::SKILL_CALIBRATION_POINTS - 1;
    EXPECT_DOUBLE_EQ(play::level_for_elo(p[0].elo - 500), p[0].level);
    EXPECT_DOUBLE_EQ(play::level_for_elo(p[last].elo + 500), p[last].level);
    for (int i = 0; i < last; ++i) {
        EXPECT_DOUBLE_EQ(play::level_for_elo(p[i].elo), p[i].level);
        EXPECT_GT(play::level_for_elo(p[i].elo + 1), p[i].level);
        EXPECT_LT(play::level_for_elo(p[i + 1].elo - 1), p[i + 1].level);
        EXPECT_LT(p[i].elo, p[i + 1].elo) << "the table must rise";
    }
    EXPECT_EQ(play::WEAKEST_ELO, p[0].elo);
    EXPECT_EQ(play::STRONGEST_ELO, p[last].elo);
}

TEST(Skill, WeakerLevelsSearchLessAndChooseMoreWidely) {
    for (int level = play::MIN_SKILL_LEVEL; level + 1 < play::FULL_STRENGTH_LEVEL; ++level) {
        const play::skill_plan lower = play::plan_for_level(level);
        const play::skill_plan higher = play::plan_for_level(level + 1);
        EXPECT_LT(lower.node_budget, higher.node_budget) << level;
        EXPECT_GT(lower.spread_cp, higher.spread_cp) << level;
        EXPECT_GT(lower.lines, 1);
    }
    EXPECT_TRUE(play::is_weakened(19.5));
    EXPECT_FALSE(play::is_weakened(play::FULL_STRENGTH_LEVEL));
}

TEST(Skill, MovesThatAllowAMateInOne) {
    struct mate_case {
        const char* fen;
        const char* move;
        bool allows;
    };
    const mate_case cases[] = {
        {BAIT, "c2d4", true},   {BAIT, "c2b4", true},  {BAIT, "c2a1", true},
        {BAIT, "c2e1", false},  {BAIT, "h2h3", false}, {BAIT, "c2a3", false},
        {"k9/10/1K8/10/10/10/10/7R2 w - -", "h1h8", false},
    };
    for (const mate_case& c : cases) {
        set_position(c.fen);
        const uint64_t before = dynhash;
        EXPECT_EQ(play::allows_mate_in_one(game_position, move_of(c.move)), c.allows) << c.fen << " " << c.move;
        EXPECT_EQ(dynhash, before) << "the position changed";
    }
}

TEST(Skill, TheDrawNeverAllowsAMateInOneNorPassesOverAMate) {
    set_position(BAIT);
    play::worker* w = new play::worker{};
    copy_position(w->pos, game_position, w->moves);
    const play::skill_plan plan = play::plan_for_level(play::MIN_SKILL_LEVEL);
    // The bishop's capture scored best, as a shallow search sees it; the others far behind.
    const char* lines[] = {"c2d4", "j2j4", "c2b4", "h2h3", "c2e1"};
    const int scores[] = {300, -20, -30, -40, -50};
    w->root_count = 5;
    for (int i = 0; i < w->root_count; ++i) {
        w->root_moves[i] = play::root_move{};
        w->root_moves[i].m = move_of(lines[i]);
        w->root_moves[i].score = w->root_moves[i].previous_score = scores[i];
    }
    for (double u = 0; u < 1; u += 0.0625) {
        const move chosen = play::choose_weakened_move(*w, plan, u);
        EXPECT_TRUE(chosen == move_of("j2j4") || chosen == move_of("h2h3")) << u;
    }
    // Every line allows the mate: the first root move that does not.
    w->root_count = 5;
    w->root_moves[1].m = move_of("c2a1");
    w->root_moves[3].m = move_of("c2b4");
    EXPECT_EQ(play::choose_weakened_move(*w, plan, 0.5), move_of("c2e1"));
    // A mate found is played whatever the draw.
    set_position("k9/10/1K8/10/10/10/10/7R2 w - -");
    copy_position(w->pos, game_position, w->moves);
    w->root_count = 2;
    w->root_moves[0].m = move_of("h1h8");
    w->root_moves[0].score = play::mate_in(1);
    w->root_moves[1].m = move_of("h1h2");
    w->root_moves[1].score = 0;
    for (double u = 0; u < 1; u += 0.125) EXPECT_EQ(play::choose_weakened_move(*w, plan, u), move_of("h1h8")) << u;
    delete w;
}

TEST(MateSearch, FindsTheShortestMateWithinNMovesOnly) {
    struct mate_case {
        const char* fen;
        int asked;
        int found;  // 0: none within the moves asked
    };
    const mate_case cases[] = {
        {"k9/10/1K8/10/10/10/10/7R2 w - -", 3, 1},
        {"k9/10/10/10/10/10/10/1R6RK w - -", 3, 2},
        {"6k3/10/10/10/10/10/10/R7RK w - -", 3, 3},
        {"6k3/10/10/10/10/10/10/R7RK w - -", 2, 0},
        {"9k/10/8K1/10/10/10/10/A9 w - -", 3, 3},
        {"10/4k5/10/10/10/10/1R8/R4K4 w - -", 4, 4},
        {"rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -", 2, 0},
    };
    for (const mate_case& c : cases) {
        set_position(c.fen);
        silent_listener listener;
        const play::mate_search_result r = play::find_mate(game_position, c.asked, search_limits{}, listener);
        EXPECT_EQ(r.found ? r.moves : 0, c.found) << c.fen;
        if (!r.found) {
            EXPECT_EQ(r.depth, 2 * c.asked - 1) << c.fen;
            continue;
        }
        ASSERT_EQ(r.line_length, 2 * r.moves - 1) << c.fen;
        for (int i = 0; i < r.line_length; ++i) ASSERT_EQ(makemove(game_position, r.line[i]), 1) << c.fen;
        EXPECT_TRUE(is_checkmate()) << c.fen;
        for (int i = 0; i < r.line_length; ++i) takeback(game_position);
    }
}

TEST(MateSearch, KeepsToTheListedRootMoves) {
    set_position("k9/10/1K8/10/10/10/10/7R2 w - -");
    search_limits limits;
    limits.search_move_count = 1;
    limits.search_moves[0] = move_of("h1h2");
    silent_listener listener;
    const play::mate_search_result r = play::find_mate(game_position, 2, limits, listener);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.line[0], move_of("h1h2"));
    EXPECT_EQ(r.moves, 2);
}
