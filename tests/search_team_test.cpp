// The search on several threads: the team may grow and shrink between searches, and each search is
// served once by the helpers there are then, on the root it was handed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "engine_setup.h"
#include "play/search_team.h"
#include "rules/game_position.h"
#include "rules/legal_moves.h"
#include "rules/position.h"
#include "search_fixture.h"

namespace {

constexpr uint64_t TEAM_NODES = 20000;
// Counts that grow, shrink to one and grow again, each searched straight after it is set.
constexpr int THREAD_COUNTS[] = {2, 4, 1, 3, 8, 2, 1, 5, 4, 2, 6, 3};
constexpr const char* ROOTS[] = {
    "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq - 0 1",
    "r1bqckab1r/pp1p1ppppp/2n2n4/2p1p5/4P5/2NP1N4/PPP2PPPPP/R1BQCKAB1R w KQkq - 0 1",
    "r2q1k4/pppb1p3p/3p6/3PpP2pa/PP3br3/5C2P1/1BQP2P2P/2KR3B1R w q - 0 1",
};

}  // namespace

// Helpers made after a search must not run that search again: its root is gone by then, and a helper
// counted finished twice leaves the next search waiting for ever.
TEST(SearchTeam, ThreadsChangedBetweenSearchesServeEachSearchOnce) {
    init_engine_once();
    small_table memory;
    play::search_team team;
    auto main = std::make_unique<play::worker>();
    play::clear_worker(*main);
    int round = 0;
    for (const int threads : THREAD_COUNTS) {
        const char* fen = ROOTS[round++ % std::size(ROOTS)];
        set_position(fen);
        // A root of this search alone, gone when it ends.
        auto root = std::make_unique<position>(game_position);
        team.set_threads(threads);
        search_limits limits;
        limits.nodes = TEAM_NODES;
        silent_listener listener;
        const play::search_result r = team.search(*main, *root, memory.table, limits, listener);
        move legal[MAX_POSITION_MOVES];
        const int count = legal_moves(*root, legal);
        EXPECT_NE(std::find(legal, legal + count, r.best), legal + count) << threads << " threads, " << fen;
    }
}
