// The bench suite: openings, middle games and endgames of both start arrangements.
#include "play/bench.h"

#include <cstdlib>
#include <memory>

#include "common/clock.h"
#include "play/search.h"
#include "play/table.h"
#include "rules/fen.h"

namespace play {

namespace {

// Positions in FEN style on ten files, ranks from the top down: the number 10 stands for one whole
// empty rank, and 4k5 is 4 empty squares, a king and 5 more, 10 in all. run_bench adds up the
// nodes of the whole list, so adding, dropping or editing an entry changes the total, and totals
// compare only between runs over the same list.
constexpr const char* BENCH_POSITIONS[] = {
    // gothic
    "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -",
    "r1bqckabnr/pp1n3ppp/2ppp1p3/5p4/P2PP5/1PP4N2/5PPPPP/RNBQCKAB1R w KQkq -",
    "1rbqcb3r/pp1n1k1ppp/2pBp1pa2/4Pp4/P1NP1P4/1PP3P3/7PPP/R2QCKAB1R w KQ -",
    "2bqcbrk2/pp2n2p1p/2p1p2ap1/P3Ppp3/1PPP1P4/3N2P3/3QA1BPPP/R3C2RK1 w - -",
    "2bc2r3/p6pkp/p1BPp2bp1/1Pq1P5/2P1C5/6p3/1QR4PPP/R7K1 b - -",
    "7r2/p1R4p1p/3Pp3pk/1P2P5/10/4q1bR2/8PP/1Q7K b - -",
    "rnb2k1bnr/ppppqpp1pp/6cpa1/4p5/4P3P1/2P2A1N1B/PP1P1PPP1P/RNBQCK3R w KQkq -",
    "rnb2k1b1r/ppp1qpp1pp/3p3p2/8c1/3PPN3P/3C6/PP1NAPPna1/R1BQ2KB1R w kq -",
    "rnb4Q1r/ppp1kp4/3p3p2/10/3PP1n2P/8q1/PP1N1PP1c1/R1B4K1R w - -",
    "r1bq1ka1nr/ppp2pppbp/2np1c4/4p3p1/1PP1P5/2N2P4/P2P2PPPP/R1BQCKABNR w KQkq -",
    "r1bq1ka1nr/ppp1npp2p/3p3b2/3NpP2p1/QPP1P1p3/7P1N/PB1P2P1PP/R3CK1B1R w KQkq -",
    "r2q1k4/pppb1p3p/3p6/3PpP2pa/PP3br3/5C2P1/1BQP2P2P/2KR3B1R w q -",
    "2r3k3/pppb1p4/3p3aQ1/4pP2p1/PP8/8P1/1B1P2P1BP/2K7 b - -",
    "10/1pp2p3Q/p2p6/1P2pB1kp1/P4a4/8P1/1B1P5P/2K7 b - -",
    "r1bqckabnr/ppp1n2ppp/4p1p3/3p1pP3/3P1P4/1PP7/P3P2PPP/RNBQCKABNR w KQkq -",
    "r2q1k1b1r/pppbna1n1p/4pcpp2/3p1p4/3P1P1P2/BPPA1B2CN/P3P3PP/RN1Q1K3R w KQkq -",
    "r2qbk4/1pp1n1bn1p/p3p1a3/3pAp4/3P1Pc1r1/BPP2BC2N/P2NP3PP/R5QR1K w q -",
    "4r1q3/3Nnkb2p/pp2p2R2/2pp3Q2/3P1Pn3/BPP7/P2NP3PP/6R2K b - -",
    // capablanca
    "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq -",
    "rn1bqkbc1r/pp2p1p1pp/2pa3n2/3p1p1p2/3P1A4/2N2P1N2/PPP1P1PPPP/R2BQKBC1R w KQkq -",
    "r4k1c1r/ppbnpqp1pp/2p7/3p1n4/3P2pC2/2N1PP1P2/PPP5PP/R2BQKB2R w KQkq -",
    "r3k5/ppbnp3pp/2p1q5/3pP5/3P6/2N1BP4/PPP3Qc1P/R2B1KRr2 w Q -",
    "r3k5/pp2p3pp/2p7/3p6/10/5P4/P1PKB2r1P/q3R5 b - -",
    "r9/pp1kp3pp/2p7/1q8/3p6/2P2P3P/4r5/K1R7 b - -",
    "rnabqkbcnr/pp1pp3p1/2p2p3p/7p2/4PPp2N/2PP6/PP4PPPP/RNABQKBC1R w KQkq -",
    "rn3kb2r/ppbpp3p1/2p2p1n1p/5P4/4Pa2P1/2PP3p2/PP3QP2P/RN1B1KB2R w KQkq -",
    "r4k3r/pp1pp3p1/n1p2p3p/4bPn3/4P5/1BPP3b2/PPK6P/R4NB2R w kq -",
    "6rrk1/pp1pp5/2p2p2bp/5P2p1/P3P5/2PP1n4/1PKN1R3P/1R8 b - -",
    "4R5/pp1p4k1/2p2p3p/5Pn1p1/P1P3b3/1PKP5r/3N6/10 b - -",
    "rn1bqkbc1r/ppppppn2p/3a3p2/6p1p1/4P5/3PA2CP1/PPP2PPP1P/RN1BQKB1NR w KQkq -",
    "rn1b5r/pppp1k4/3p4p1/5np3/8p1/2NP1P2P1/PPP3PP1P/R4KB1NR w KQ -",
    "7r2/1pbp6/p1np2k1p1/6p3/6P3/2NP3NP1/PPP6P/2K2R4 w - -",
    "10/1p1p6/p2N4R1/6p3/1PPn5k/3P6/P6r2/2K7 b - -",
    "10/10/3p6/PP8/4N5/3n4k1/6r3/3K6 b - -",
    // endgames
    "10/5k4/10/3p6/3P6/10/4K5/10 w - -",
    "10/4k5/10/10/2p7/10/3K1R4/10 w - -",
    "10/10/4k5/10/4P5/10/3CK5/9a w - -",
};

// Hears nothing and never stops the search.
class silent_listener : public search_listener {
public:
    // Reports are dropped because run_bench takes its figures from the worker once the search has
    // returned.
    void iteration(const search_report&) override {}
};

}  // namespace

// Each position from a cleared table and fresh statistics, searched to `depth`.
bench_result run_bench(worker& w, int depth) {
    // Set up from text alone, the suite's positions generate no moves of their own.
    const std::unique_ptr<position> root = std::make_unique<position>();
    // aligned_alloc expects a size that is a multiple of the alignment, so a new BENCH_TABLE_BYTES
    // has to stay a multiple of CLUSTER_BYTES.
    void* memory = std::aligned_alloc(CLUSTER_BYTES, BENCH_TABLE_BYTES);
    transposition_table table;
    table.attach(memory, BENCH_TABLE_BYTES);
    silent_listener listener;
    search_limits limits;
    // Depth is the one limit set here: stopping by time would make the node count vary with the
    // speed of the machine.
    limits.depth = depth;
    bench_result result{0, 0, 0};
    // The clock starts after the allocation but runs through the setup and clearing of each
    // position, so ms covers more than the searches.
    const int start = get_ms();
    for (const char* fen : BENCH_POSITIONS) {
        setup_position(*root, fen);
        // Entries left by one position could change the next search, and the total would then
        // depend on the order of the suite; the worker is cleared for the same reason.
        table.clear();
        clear_worker(w);
        run_search(w, *root, table, limits, listener);
        // The sum needs w.nodes to hold this search alone: for searches of 100 and 50 nodes, a
        // counter running on would give 100 + 150 instead of 150.
        result.nodes += w.nodes;
        ++result.positions;
    }
    result.ms = ms_since(start);
    // The block is allocated in this function and released here, after the last search that uses
    // the table.
    std::free(memory);
    return result;
}

}  // namespace play
