// Move generation without ordering scores, for perft, legality probes and listings that need no order.
#include "rules/movegen.h"

#include "rules/generation.h"

namespace {

// Scores every move 0.
struct no_score {
    static int32_t any(move, int, int) { return 0; }
    static int32_t quiet(move, int, int) { return 0; }
    static int32_t capture(move) { return 0; }
    static int32_t promotion(int) { return 0; }
};

}  // namespace

// Every pseudo-legal move of the side to move, unscored.
void generate_moves_unscored() { generation::all_moves<no_score>(); }
