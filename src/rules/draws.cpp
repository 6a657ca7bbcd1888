// Repetitions counted over the game record since the last irreversible move.
#include "rules/draws.h"

#include "rules/position.h"

// Earlier occurrences of the current position since the last capture or pawn move.
int count_repetitions() {
    if (fifty_count <= 0) return 0;
    int count = 0;
    const int first = game_ply > fifty_count ? game_ply - fifty_count : 0;
    for (int i = first; i < game_ply; ++i)
        if (game_history[i].dynhash == dynhash) ++count;
    return count;
}
