// The key tables and the fixed-seed generator that fills them.
#include "rules/keys.h"

#include <cstdio>
#include <cstring>

uint64_t hashpieces[HASHPIECES_SIZE];
uint64_t hash_side_key;
uint64_t hash_ep_keys[SQUARES];

namespace {

constexpr uint32_t RANDOM_SEED = 30903;

// State of the key generator: a multiply-with-carry part, a xorshift part and a congruential part.
struct random_state {
    uint32_t x, y, z, w, carry;
};
random_state rng = {RANDOM_SEED, RANDOM_SEED, RANDOM_SEED, RANDOM_SEED, 0};

}  // namespace

// Next 32-bit value of the key generator.
uint32_t random32() {
    rng.w = 69069u * rng.w + 1u;
    rng.z ^= rng.z << 13;
    rng.z ^= rng.z >> 17;
    rng.z ^= rng.z << 5;
    const uint32_t new_y = 2u * rng.y + rng.x + rng.carry;
    const uint32_t new_carry = ((rng.x >> 2) + (rng.y >> 3) + (rng.carry >> 2)) >> 30;
    rng.x = rng.y;
    rng.y = new_y;
    rng.carry = new_carry;
    return rng.z + rng.w + rng.y;
}

// Two generator values joined, the first as the high half.
uint64_t random64() {
    const uint64_t high = random32();
    const uint64_t low = random32();
    return (high << 32) | low;
}

// Puts the generator back to its starting state (tests refill the tables from scratch).
void reset_random32() { rng = {RANDOM_SEED, RANDOM_SEED, RANDOM_SEED, RANDOM_SEED, 0}; }

// Fills the piece, side and en passant key tables in their fixed order.
void init_hashpieces() {
    std::printf("Initialize hashpieces...\n");
    std::memset(hashpieces, 0, sizeof hashpieces);
    std::memset(hash_ep_keys, 0, sizeof hash_ep_keys);
    for (int c = LIGHT; c <= DARK; ++c)
        for (int p = 0; p < PIECE_KINDS; ++p)
            for (int s = 0; s < SQUARES; ++s) hashpieces[s * 16 + p * 2 + c] = random64();
    hash_side_key = random64();
    for (int s = 0; s < SQUARES; ++s) hash_ep_keys[s] = random64();
}
