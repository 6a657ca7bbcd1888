// Repetitions counted over the game record since the last irreversible move.
#include "rules/draws.h"

#include "rules/position.h"

// Earlier occurrences of the current position since the last capture or pawn move.
int count_repetitions(const position& pos) {
    if (pos.fifty_count <= 0) return 0;
    int count = 0;
    const int first = pos.game_ply > pos.fifty_count ? pos.game_ply - pos.fifty_count : 0;
    for (int i = first; i < pos.game_ply; ++i)
        if (pos.game_history[i].dynhash == pos.dynhash) ++count;
    return count;
}
