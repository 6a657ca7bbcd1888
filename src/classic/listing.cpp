// The "moves" and "caps" listings: each legal move is made, searched by quiescence and taken back.
#include "classic/listing.h"

#include <cstdio>

#include "classic/ordering.h"
#include "classic/search.h"
#include "rules/game_position.h"
#include "rules/makemove.h"
#include "rules/notation.h"
#include "rules/position.h"
#include "rules/see.h"

// Prints every legal move (or capture) with its quiescence value and exchange value.
void list_moves(int captures_only) {
    const int first = move_top;
    if (captures_only)
        generate_captures();
    else
        generate_moves();
    const int last = move_top;
    int number = 0;
    for (int i = first; i < last; ++i) {
        const move m = move_stack[i].m;
        if (!makemove(game_position, m)) continue;
        ++number;
        std::printf("move %d %s", number, move_to_text(m));
        const int v = -quiesce(-INFINITE_SCORE, INFINITE_SCORE);
        std::printf("= quiesce=%d", v);
        takeback(game_position);
        std::printf("=see:%d\n", see(game_position, m));
    }
    move_top = first;
}
