// The legal moves of the side to move, over the generated ones and the legality test.
#include "rules/legal_moves.h"

#include "rules/legality.h"
#include "rules/movegen.h"
#include "rules/position.h"

// The generated moves judged one by one until `most` are legal; the move stack as before on return.
int find_legal_moves(move* out, int most) {
    const int first = move_top;
    generate_moves_unscored();
    const int last = move_top;
    const legality_test test = prepare_legality_test();
    int count = 0;
    for (int i = first; i < last && count < most; ++i) {
        const move m = move_stack[i].m;
        if (!is_legal(test, m)) continue;
        if (out != nullptr) out[count] = m;
        ++count;
    }
    move_top = first;
    return count;
}

// All of them.
int legal_moves(move* out) { return find_legal_moves(out, MAX_POSITION_MOVES); }

// All of them, counted only.
int count_legal_moves() { return find_legal_moves(nullptr, MAX_POSITION_MOVES); }

// The search stops at the first legal move.
bool has_legal_move() { return find_legal_moves(nullptr, 1) > 0; }

// The first legal move, kept.
move first_legal_move() {
    move found = NULL_MOVE;
    find_legal_moves(&found, 1);
    return found;
}
