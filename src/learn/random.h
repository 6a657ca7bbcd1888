// The data generator's random numbers: a small fixed generator (splitmix64), the same on every
// platform and library, so that a seed and a shard always give the same games.
#pragma once

#include <cstdint>

namespace learn {

class random_source {
public:
    explicit random_source(uint64_t seed) : state_(seed) {}

    // The next 64 random bits.
    uint64_t next() {
        uint64_t z = (state_ += GOLDEN_GAMMA);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // A number in 0 .. bound-1 (bound > 0), by the high bits of a 128-bit product.
    int below(int bound) {
        __extension__ typedef unsigned __int128 wide;
        return static_cast<int>((static_cast<wide>(next()) * static_cast<uint64_t>(bound)) >> 64);
    }

    // A number in low .. high.
    int between(int low, int high) { return low + below(high - low + 1); }

private:
    static constexpr uint64_t GOLDEN_GAMMA = 0x9e3779b97f4a7c15ULL;
    uint64_t state_;
};

// The seed of one game, mixed from the run's seed, the shard and the game's number, so that every
// game can be played again alone.
inline uint64_t game_seed(uint64_t seed, uint64_t shard, uint64_t game) {
    random_source mix(seed);
    random_source by_shard(mix.next() ^ shard);
    random_source by_game(by_shard.next() ^ game);
    return by_game.next();
}

}  // namespace learn
