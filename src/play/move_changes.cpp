// The pieces a move took off and put on, read back after it was made.
#include "play/move_changes.h"

#include "rules/geometry.h"
#include "rules/position.h"

namespace play {

namespace {

// Appends a piece to one of the two lists.
void note(piece_change* list, int& count, int square, int colour, int kind) {
    list[count++] = {static_cast<int8_t>(square), static_cast<int8_t>(colour), static_cast<int8_t>(kind)};
}

// The captured piece's square: the to-square, or beside it for en passant.
int captured_square(int to, int bits, int mover) {
    if (!(bits & MOVE_EP)) return to;
    return mover == LIGHT ? to + FILES : to - FILES;
}

}  // namespace

// The record of the last move gives the mover and the captured piece; the board gives the rest.
move_changes last_move_changes(const position& pos) {
    const history_record& h = pos.game_history[pos.game_ply - 1];
    const int from = move_from(h.m);
    const int to = move_to(h.m);
    const int bits = move_bits(h.m);
    const int mover = h.mover;
    move_changes c{};
    if (bits & MOVE_CASTLE) {
        const castling_rule* r = castling_rule_for(pos.castling, to);
        note(c.removed, c.removed_count, r->king_from, mover, KING);
        note(c.added, c.added_count, r->king_to, mover, KING);
        note(c.removed, c.removed_count, r->rook_from, mover, ROOK);
        note(c.added, c.added_count, r->rook_to, mover, ROOK);
        return c;
    }
    const int placed = pos.piece[to];
    note(c.removed, c.removed_count, from, mover, (bits & MOVE_PROMOTE) ? PAWN : placed);
    note(c.added, c.added_count, to, mover, placed);
    if (bits & MOVE_EP)
        note(c.removed, c.removed_count, captured_square(to, bits, mover), mover ^ 1, PAWN);
    else if (h.captured != EMPTY)
        note(c.removed, c.removed_count, to, mover ^ 1, h.captured);
    return c;
}

}  // namespace play
