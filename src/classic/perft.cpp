// Perft over the legal moves, made and taken back one by one; the last ply is only counted.
#include "classic/perft.h"

#include <cinttypes>
#include <cstdio>

#include "rules/game_position.h"
#include "rules/legal_moves.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/notation.h"
#include "rules/position.h"

// Counts the paths below the current position; prints root subtotals, every line or every mate.
uint64_t perft(int depth, int mode, int root) {
    if (depth == 0) {
        if (mode == PERFT_LINES) print_game_line(game_position);
        return 1;
    }
    // One ply from the end the legal moves are counted, not made, unless every line or each root
    // move's subtotal is to be printed.
    if (depth == 1 && mode != PERFT_LINES && !(mode == PERFT_SUBTOTALS && root)) {
        const uint64_t count = static_cast<uint64_t>(count_legal_moves(game_position));
        if (mode == PERFT_MATES && count == 0) print_game_line(game_position);
        return count;
    }
    const int first = move_top;
    generate_moves_unscored(game_position);
    const int last = move_top;
    uint64_t total = 0;
    bool any_legal = false;
    for (int i = first; i < last; ++i) {
        const move m = move_stack[i].m;
        if (!makemove(game_position, m)) continue;
        any_legal = true;
        const uint64_t n = perft(depth - 1, mode, 0);
        if (mode == PERFT_SUBTOTALS && root) std::printf("move %s = %" PRIu64 "\n", move_to_text(m), n);
        total += n;
        takeback(game_position);
    }
    if (mode == PERFT_MATES && !any_legal) print_game_line(game_position);
    move_top = first;
    return total;
}
