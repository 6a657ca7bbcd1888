// Static exchange evaluation: the material outcome of a capture sequence on one square.
#pragma once

#include "types.h"

// The pieces that can join the exchange on a move's target square, counted per side and piece kind:
// every attacker of the target once the mover is lifted off its square, the mover itself left out.
struct exchange_attackers {
    int count[2][PIECE_KINDS];
    unsigned kinds[2];  // bit p set while count[c][p] is not zero
};

// Exchange value of move m for the side to move; a move to an empty square has victim value 0.
int see(move m);
// The attackers of m's target with m's mover lifted: the first piece along every line and diagonal
// that attacks from there (a slider of that direction, or beside the target a king or a pawn that
// takes towards it), and every knight-jump piece a jump away.
exchange_attackers collect_exchange_attackers(move m);
