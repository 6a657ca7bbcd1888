// Static exchange evaluation: the material outcome of a capture sequence on one square.
#pragma once

#include "squaresets.h"
#include "types.h"

constexpr int ATTACKER_SLOTS = 16;

extern int attackers[2][ATTACKER_SLOTS];
extern int attacker_count[2];
extern int victim_value;

// Exchange value of move m for the side to move; a move to an empty square has victim value 0.
int see(move m);
// Appends the attackers of `square` among the squares `pieces`: the first piece along every line and
// diagonal that attacks from there, then every knight-jump piece.
void collect_attackers(int square, square_set pieces);
// Brings side s's least valuable remaining attacker (the first of equals) to index `start`.
int pick_least_attacker(int s, int start);
