// Exchange thresholds for the playing search: whether a move's exchange value reaches a threshold,
// answered from the piece values alone when they settle it, else by the exchange evaluation.
#pragma once

#include "rules/position.h"
#include "rules/see.h"

namespace play {

// The value of what move m takes: the victim (a pawn for en passant), nothing for a quiet move.
inline int captured_value(const position& pos, move m) {
    if (move_bits(m) & MOVE_EP) return piece_value[PAWN];
    const int victim = pos.piece[move_to(m)];
    return (move_bits(m) & MOVE_CAPTURE) && victim != EMPTY ? piece_value[victim] : 0;
}

// Whether the exchange value of m is at least `threshold`.
inline bool exchange_at_least(const position& pos, move m, int threshold) {
    const int gain = captured_value(pos, m);
    // Losing the mover in return still leaves the threshold: no exchange can do worse.
    if (!(move_bits(m) & MOVE_PROMOTE) && gain - piece_value[pos.piece[move_from(m)]] >= threshold) return true;
    return see(pos, m) >= threshold;
}

}  // namespace play
