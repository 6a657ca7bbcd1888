// Move generation without ordering scores, for perft, legality probes and listings that need no order,
// and the look-up of a move among the generated ones.
#include "rules/movegen.h"

#include <algorithm>

#include "rules/generation.h"
#include "rules/position.h"

// Every pseudo-legal move of the side to move, unscored.
void generate_moves_unscored(position& pos) { generation::all_moves<generation::no_score>(pos); }

// Generated, looked for and taken off the stack again.
bool is_generated_here(position& pos, move m) {
    const int first = pos.move_top;
    generate_moves_unscored(pos);
    const bool found = std::any_of(pos.move_stack + first, pos.move_stack + pos.move_top,
                                   [m](const move_entry& e) { return e.m == m; });
    pos.move_top = first;
    return found;
}
