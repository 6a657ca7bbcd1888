// The legal moves of the side to move, over the generated ones and the legality test.
#include "rules/legal_moves.h"

#include "rules/legality.h"
#include "rules/movegen.h"
#include "rules/position.h"

// The generated moves judged one by one until `most` are legal; the move stack as before on return.
int find_legal_moves(position& pos, move* out, int most) {
    const int first = pos.move_top;
    generate_moves_unscored(pos);
    const int last = pos.move_top;
    const legality_test test = prepare_legality_test(pos);
    int count = 0;
    for (int i = first; i < last && count < most; ++i) {
        const move m = pos.move_stack[i].m;
        if (!is_legal(pos, test, m)) continue;
        if (out != nullptr) out[count] = m;
        ++count;
    }
    pos.move_top = first;
    return count;
}

// All of them.
int legal_moves(position& pos, move* out) { return find_legal_moves(pos, out, MAX_POSITION_MOVES); }

// All of them, counted only.
int count_legal_moves(position& pos) { return find_legal_moves(pos, nullptr, MAX_POSITION_MOVES); }

// The search stops at the first legal move.
bool has_legal_move(position& pos) { return find_legal_moves(pos, nullptr, 1) > 0; }

// The first legal move, kept.
move first_legal_move(position& pos) {
    move found = NULL_MOVE;
    find_legal_moves(pos, &found, 1);
    return found;
}
