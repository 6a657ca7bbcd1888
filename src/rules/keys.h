// Position keys: the Zobrist tables of pieces, side and en passant squares, and their generator.
#pragma once

#include <cstdint>

#include "rules/types.h"

constexpr int HASHPIECES_SIZE = 2048;

extern uint64_t hashpieces[HASHPIECES_SIZE];
extern uint64_t hash_side_key;
extern uint64_t hash_ep_keys[SQUARES];

// Key of piece p of side c on square s.
inline uint64_t piece_key(int s, int p, int c) { return hashpieces[s * 16 + p * 2 + c]; }

uint32_t random32();
uint64_t random64();
// Restores the key generator to its fixed starting state.
void reset_random32();
void init_hashpieces();
