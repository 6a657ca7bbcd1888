// The killer and history tables, and the reset of every table the search learns in.
#include "classic/ordering.h"

#include <cstdio>
#include <cstring>

#include "classic/hash.h"
#include "rules/game_position.h"
#include "rules/generation.h"

move killer1[GAME_HISTORY_SIZE];
move killer2[GAME_HISTORY_SIZE];
int historyheuristic[2][PIECE_KINDS][SQUARES];

namespace {

// Zeroes both killer tables.
void clear_killers() {
    std::memset(killer1, 0, sizeof killer1);
    std::memset(killer2, 0, sizeof killer2);
}

// The ordering scores of the bands above, for the generator.
struct band_score {
    static int32_t any(move m, int from, int to) { return move_order_score(m, from, to); }
    static int32_t quiet(move m, int from, int to) { return quiet_order_score(m, from, to); }
    static int32_t capture(move m) { return capture_order_score(m); }
    static int32_t promotion(int p) { return promotion_order_score(p); }
};

}  // namespace

// All pseudo-legal moves of the side to move, scored for ordering.
void generate_moves() { generation::all_moves<band_score>(game_position); }

// Captures, en passant and promotions of the side to move, scored for ordering.
void generate_captures() { generation::noisy_moves<band_score>(game_position); }

// Makes m the first killer of this move number, the old first the second; captures and promotions never.
void store_killer(move m) {
    if (move_bits(m) & (MOVE_CAPTURE | MOVE_PROMOTE)) return;
    if (m == killer1[game_ply]) return;
    killer2[game_ply] = killer1[game_ply];
    killer1[game_ply] = m;
}

// Stores the killer and adds depth squared to the mover's history count, wrapping like a 32-bit counter.
void record_cutoff(move m, int depth) {
    store_killer(m);
    int& count = historyheuristic[side][piece[move_from(m)]][move_to(m)];
    count = static_cast<int>(static_cast<uint32_t>(count) + static_cast<uint32_t>(depth) * static_cast<uint32_t>(depth));
}

// Zeroes the history counts.
void clear_history() { std::memset(historyheuristic, 0, sizeof historyheuristic); }

// Clears the history counts, the killers and both hash tables.
void reset_tables() {
    std::printf("Resetting historyheuristic...\n");
    clear_history();
    std::printf("Resetting killers...\n");
    clear_killers();
    clear_hash_tables();
}

// Zeroes the killers and history counts without a word.
void reset_ordering_state() {
    clear_history();
    clear_killers();
}
