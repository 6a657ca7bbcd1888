// Static exchange evaluation: the material outcome of a capture sequence on one square.
#pragma once

#include <cstdint>

#include "rules/position.h"
#include "rules/types.h"

// The pieces that can join the exchange on a move's target square, counted per side and piece kind:
// every attacker of the target once the mover is lifted off its square, the mover itself left out.
struct exchange_attackers {
    // Side c's count of kind p in the four bits from bit shift(c, p) on, all in one word that stays
    // in a register: no kind can have more than twelve attackers (an archbishop or chancellor on
    // four rays and eight knight squares).
    uint64_t counts;
    static constexpr int KIND_COUNT_BITS = 4;
    static constexpr int SIDE_COUNT_BITS = KIND_COUNT_BITS * PIECE_KINDS;
    static constexpr uint64_t KIND_COUNT_MASK = 15;
    static constexpr uint64_t SIDE_COUNT_MASK = 0xffffffff;
    static constexpr int shift(int c, int p) { return SIDE_COUNT_BITS * c + KIND_COUNT_BITS * p; }
    int count(int c, int p) const { return static_cast<int>((counts >> shift(c, p)) & KIND_COUNT_MASK); }
    // Side c's counts of every kind; zero when it has no attacker.
    uint32_t side_counts(int c) const { return static_cast<uint32_t>((counts >> (SIDE_COUNT_BITS * c)) & SIDE_COUNT_MASK); }
};

// Exchange value of move m for the side to move; a move to an empty square has victim value 0.
int see(const position& pos, move m);
// The attackers of m's target with m's mover lifted: the first piece along every line and diagonal
// that attacks from there (a slider of that direction, or beside the target a king or a pawn that
// takes towards it), and every knight-jump piece a jump away.
exchange_attackers collect_exchange_attackers(const position& pos, move m);
