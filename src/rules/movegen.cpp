// Move generation without ordering scores, for perft, legality probes and listings that need no order,
// and the look-up of a move among the generated ones.
#include "rules/movegen.h"

#include <algorithm>

#include "rules/generation.h"
#include "rules/position.h"

// Every pseudo-legal move of the side to move, unscored.
void generate_moves_unscored() { generation::all_moves<generation::no_score>(); }

// Generated, looked for and taken off the stack again.
bool is_generated_here(move m) {
    const int first = move_top;
    generate_moves_unscored();
    const bool found = std::any_of(move_stack + first, move_stack + move_top, [m](const move_entry& e) { return e.m == m; });
    move_top = first;
    return found;
}
