// The playing search: its table keeps mate scores relative to the node and weighs depth against age;
// from a table of mates it announces mate in N, then N-1 as the line is played, and mates; a search
// cut short by its node limit leaves the position as it was and still has a move.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine_setup.h"
#include "play/search.h"
#include "rules/attacks.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/legal_moves.h"
#include "rules/makemove.h"
#include "rules/notation.h"
#include "rules/position.h"

namespace {

constexpr size_t TEST_TABLE_BYTES = 1 << 20;

// Memory for a small table, zeroed.
struct table_memory {
    void* bytes = std::aligned_alloc(play::CLUSTER_BYTES, TEST_TABLE_BYTES);
    table_memory() { std::memset(bytes, 0, TEST_TABLE_BYTES); }
    ~table_memory() { std::free(bytes); }
};

// Keeps the last exact report; never asks to stop.
class recording_listener : public search_listener {
public:
    search_report last{};
    void iteration(const search_report& r) override {
        if (r.kind == score_bound::exact) last = r;
    }
};

// One search of the current position.
struct searcher {
    table_memory memory;
    play::transposition_table table;
    play::worker* w = new play::worker{};
    searcher() { table.attach(memory.bytes, TEST_TABLE_BYTES); }
    ~searcher() { delete w; }
    play::search_result run(const search_limits& limits, recording_listener& listener) {
        return play::run_search(*w, game_position, table, limits, listener);
    }
};


}  // namespace

TEST(PlayTable, MateScoresAreKeptRelativeToTheNode) {
    table_memory memory;
    play::transposition_table table;
    table.attach(memory.bytes, TEST_TABLE_BYTES);
    const uint64_t key = 0x123456789abcdefULL;
    // Mate found 9 plies from the root at a node 4 plies down: 5 plies from the node.
    table.store(key, 4, NULL_MOVE, play::mate_in(9), 0, 6, play::bound::exact);
    EXPECT_EQ(table.probe(key, 4).score, play::mate_in(9));
    EXPECT_EQ(table.probe(key, 2).score, play::mate_in(7));  // the same node nearer the root
    table.store(key, 3, NULL_MOVE, play::mated_in(8), 0, 6, play::bound::exact);
    EXPECT_EQ(table.probe(key, 5).score, play::mated_in(10));
    table.store(key, 0, NULL_MOVE, 55, 0, 6, play::bound::lower);
    EXPECT_EQ(table.probe(key, 7).score, 55);
    EXPECT_FALSE(table.probe(key ^ 1, 0).found);
}

TEST(PlayTable, ReplacementWeighsDepthAgainstAge) {
    table_memory memory;
    play::transposition_table table;
    // One cluster: every key shares it.
    table.attach(memory.bytes, play::CLUSTER_BYTES);
    for (int i = 0; i < play::CLUSTER_ENTRIES; ++i)
        table.store(i + 1, 0, NULL_MOVE, i, 0, 10 + i, play::bound::exact);
    table.store(100, 0, NULL_MOVE, 0, 0, 3, play::bound::exact);
    EXPECT_FALSE(table.probe(1, 0).found);  // the shallowest gave way
    EXPECT_TRUE(table.probe(2, 0).found);
    EXPECT_EQ(table.hashfull(), 1000);
    // Two searches later the old deep entries count as shallower than a new one of depth 5.
    table.new_search();
    table.new_search();
    EXPECT_EQ(table.hashfull(), 0);
    table.store(200, 0, NULL_MOVE, 0, 0, 5, play::bound::exact);
    EXPECT_FALSE(table.probe(100, 0).found);
    table.store(201, 0, NULL_MOVE, 0, 0, 5, play::bound::exact);
    EXPECT_FALSE(table.probe(2, 0).found);
    EXPECT_TRUE(table.probe(200, 0).found);
}

TEST(PlayTable, AnEntryTornByTwoWritesIsNoHit) {
    // Two threads store the same position at once: one entry's words with another's, word by word.
    constexpr uint64_t key = 0xfeedfacecafebeefULL;
    constexpr size_t WORD = 4;
    constexpr int ENTRY_WORDS = 3;
    const move first = make_move_value(12, 22, 0, MOVE_PAWN);
    const move second = make_move_value(71, 52, 0, 0);
    table_memory one, other, torn;
    play::transposition_table a, b, mixed;
    a.attach(one.bytes, play::CLUSTER_BYTES);
    b.attach(other.bytes, play::CLUSTER_BYTES);
    a.store(key, 0, first, 40, 10, 6, play::bound::exact);
    b.store(key, 0, second, -70, -5, 9, play::bound::lower);
    for (int from_other = 1; from_other < (1 << ENTRY_WORDS) - 1; ++from_other) {
        std::memcpy(torn.bytes, one.bytes, play::CLUSTER_BYTES);
        for (int w = 0; w < ENTRY_WORDS; ++w)
            if (from_other & (1 << w))
                std::memcpy(static_cast<char*>(torn.bytes) + w * WORD, static_cast<char*>(other.bytes) + w * WORD,
                            WORD);
        mixed.attach(torn.bytes, play::CLUSTER_BYTES);
        EXPECT_FALSE(mixed.probe(key, 0).found) << "words " << from_other << " from the other write";
    }
    // Whole entries are hits.
    EXPECT_EQ(a.probe(key, 0).best, first);
    EXPECT_EQ(b.probe(key, 0).best, second);
}

TEST(PlaySearch, AnnouncesMateInNThenNMinusOneAndMates) {
    struct mate_case {
        const char* fen;
        int moves;
    };
    const mate_case cases[] = {
        {"k9/10/1K8/10/10/10/10/7R2 w - -", 1},      {"9k/10/8K1/10/10/10/10/C9 w - -", 1},
        {"5k4/10/10/10/10/10/R9/1R3K4 w - -", 2},    {"k9/3A6/2K7/10/10/10/10/10 w - -", 3},
        {"10/6k3/10/10/10/10/R9/1R3K4 w - -", 3},    {"10/4k5/10/10/10/10/1R8/R4K4 w - -", 4},
        {"10/10/7k2/10/10/10/1R8/R4K4 w - -", 4},
    };
    for (const mate_case& c : cases) {
        set_position(c.fen);
        searcher s;
        for (int left = c.moves; left > 0; --left) {
            search_limits limits;
            limits.depth = 2 * left + 12;
            recording_listener attacker;
            const play::search_result mine = s.run(limits, attacker);
            EXPECT_EQ(attacker.last.mate_moves, left) << c.fen << " score " << attacker.last.score;
            ASSERT_EQ(makemove(game_position, mine.best), 1);
            if (left == 1) break;
            recording_listener defender;
            const play::search_result reply = s.run(limits, defender);
            EXPECT_EQ(defender.last.mate_moves, -(left - 1)) << c.fen;
            ASSERT_EQ(makemove(game_position, reply.best), 1);
        }
        EXPECT_TRUE(side_to_move_in_check(game_position) && !has_legal_move(game_position)) << c.fen << " is not mated";
    }
}

TEST(PlaySearch, NodeLimitStopsWithTheRootUnchangedAndAMove) {
    set_position("r1q2r2k1/p1p1p3pp/10/5p1p2/2P2P3P/2PC3PK1/P2B1Nc3/1R1Q5R w - -");
    char before[FEN_TEXT_SIZE];
    write_fen(game_position, before, sizeof before);
    const int top = move_top;
    const int plies = game_ply;
    searcher s;
    search_limits limits;
    limits.nodes = 5000;
    recording_listener listener;
    const play::search_result r = s.run(limits, listener);
    char after[FEN_TEXT_SIZE];
    write_fen(game_position, after, sizeof after);
    EXPECT_STREQ(before, after);
    EXPECT_EQ(move_top, top);
    EXPECT_EQ(game_ply, plies);
    EXPECT_LE(s.w->nodes, limits.nodes);
    ASSERT_NE(r.best, NULL_MOVE);
    EXPECT_EQ(makemove(game_position, r.best), 1);
    takeback(game_position);
}

// The draw rules of the playing search: the fifty-move limit yields to mate and to a capture that
// resets it; a repetition counts at the horizon too, and one of a position from before the root only
// at its third occurrence.
TEST(PlaySearch, DrawRulesOfThePlayingSearch) {
    constexpr const char* QUEEN_DOWN = "rnb1ckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -";
    // Far from a draw by either evaluation (the network scores a rook up at about 280).
    constexpr int WON = 200;
    enum class expect { mate_in_one, draw, above, below };
    struct draw_case {
        const char* fen;          // four fields: the set-up reads no counters
        int halfmoves;            // since the last capture or pawn move
        const char* moves;        // played before the search, blank-separated
        int depth;
        const char* search_move;  // the only root move searched, or nullptr
        expect outcome;           // above: at least WON; below: at most -WON
        const char* best;         // the move expected, or nullptr
    };
    const draw_case cases[] = {
        // At the fifty-move limit a mate still mates, and a capture starts the count again.
        {"k9/10/1K8/10/10/10/10/9R w - -", 99, "", 4, nullptr, expect::mate_in_one, "j1j8"},
        {"k9/10/1K8/10/10/10/10/9R w - -", 0, "", 4, nullptr, expect::mate_in_one, "j1j8"},
        {"k9/10/2K7/10/10/10/10/9R w - -", 99, "", 4, nullptr, expect::draw, nullptr},
        {"k9/10/2K7/10/10/10/10/n8R w - -", 99, "", 4, nullptr, expect::above, "j1a1"},
        // The third occurrence of the start position, at the horizon and deeper.
        {QUEEN_DOWN, 0, "b1c3 b8c6 c3b1 c6b8 b1c3 b8c6 c3b1", 1, "c6b8", expect::draw, nullptr},
        {QUEEN_DOWN, 0, "b1c3 b8c6 c3b1 c6b8 b1c3 b8c6 c3b1", 3, "c6b8", expect::draw, nullptr},
        // Its second occurrence is no draw: the side ahead simply plays on.
        {QUEEN_DOWN, 0, "b1c3 b8c6 c3b1", 1, "c6b8", expect::below, nullptr},
        {QUEEN_DOWN, 0, "b1c3 b8c6 c3b1", 3, "c6b8", expect::below, nullptr},
        {QUEEN_DOWN, 0, "b1c3 b8c6 c3b1", 6, "c6b8", expect::below, nullptr},
    };
    for (const draw_case& c : cases) {
        set_position(c.fen);
        fifty_count = c.halfmoves;
        std::string moves = c.moves;
        for (size_t at = 0; at < moves.size();) {
            const size_t end = std::min(moves.find(' ', at), moves.size());
            ASSERT_EQ(play_text_move(moves.substr(at, end - at).c_str()), 1) << c.moves;
            at = end + 1;
        }
        search_limits limits;
        limits.depth = c.depth;
        if (c.search_move != nullptr) {
            limits.search_moves[0] = find_move(c.search_move);
            limits.search_move_count = 1;
        }
        searcher s;
        recording_listener listener;
        const play::search_result r = s.run(limits, listener);
        const std::string label = std::string(c.fen) + " " + std::to_string(c.halfmoves) + " moves " + c.moves + " depth " + std::to_string(c.depth);
        switch (c.outcome) {
            case expect::mate_in_one: EXPECT_EQ(listener.last.mate_moves, 1) << label; break;
            case expect::draw: EXPECT_EQ(r.score, play::SCORE_DRAW) << label; break;
            case expect::above: EXPECT_GE(r.score, WON) << label; break;
            case expect::below: EXPECT_LE(r.score, -WON) << label; break;
        }
        if (c.best != nullptr) {
            EXPECT_EQ(r.best, find_move(c.best)) << label;
        }
    }
}
