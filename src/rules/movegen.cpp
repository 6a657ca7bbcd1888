// Move generation without ordering scores, for perft, legality probes and listings that need no order.
#include "rules/movegen.h"

#include "rules/generation.h"

// Every pseudo-legal move of the side to move, unscored.
void generate_moves_unscored() { generation::all_moves<generation::no_score>(); }
