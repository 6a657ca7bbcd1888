// Sets of squares as 128-bit masks (bit s stands for square s), with constant tables of the rays,
// knight jumps and king steps of every square: the first piece along a ray is one AND and one bit
// scan, where a walk over the mailbox takes a step per empty square.
#pragma once

#include <array>
#include <cstdint>

#include "rules/geometry.h"
#include "rules/types.h"

__extension__ typedef unsigned __int128 square_set;

constexpr int SET_HALF_BITS = 64;

// The set holding only square s, one table entry per square (a 128-bit shift by a variable costs more).
inline constexpr std::array<square_set, SQUARES> single_square_sets = [] {
    std::array<square_set, SQUARES> t{};
    for (int s = 0; s < SQUARES; ++s) t[s] = static_cast<square_set>(1) << s;
    return t;
}();
constexpr square_set square_bit(int s) { return single_square_sets[s]; }

// The lowest and the highest square of a set that is not empty.
[[gnu::always_inline]] inline int lowest_square(square_set x) {
    const uint64_t low = static_cast<uint64_t>(x);
    if (low != 0) return __builtin_ctzll(low);
    return SET_HALF_BITS + __builtin_ctzll(static_cast<uint64_t>(x >> SET_HALF_BITS));
}
[[gnu::always_inline]] inline int highest_square(square_set x) {
    const uint64_t high = static_cast<uint64_t>(x >> SET_HALF_BITS);
    if (high != 0) return 2 * SET_HALF_BITS - 1 - __builtin_clzll(high);
    return SET_HALF_BITS - 1 - __builtin_clzll(static_cast<uint64_t>(x));
}

// The number of squares in a set: the population-count instruction where the build targets a
// processor that has it, else a few shifts and masks (the library routine the compiler would call
// instead costs more).
[[gnu::always_inline]] constexpr int count_squares(square_set x) {
#ifdef __POPCNT__
    return __builtin_popcountll(static_cast<uint64_t>(x)) + __builtin_popcountll(static_cast<uint64_t>(x >> SET_HALF_BITS));
#else
    auto count64 = [](uint64_t v) {
        v = v - ((v >> 1) & 0x5555555555555555ULL);
        v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
        v = (v + (v >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
        return static_cast<int>((v * 0x0101010101010101ULL) >> 56);
    };
    return count64(static_cast<uint64_t>(x)) + count64(static_cast<uint64_t>(x >> SET_HALF_BITS));
#endif
}

// ---------------------------------------------------------------- rays

// The eight ray directions: the four lines, then the four diagonals, each in the order of
// LINE_STEPS and DIAGONAL_STEPS (mailbox steps).
constexpr int RAY_DIRECTIONS = 8;
constexpr int FIRST_DIAGONAL_DIRECTION = 4;
constexpr int ray_steps[RAY_DIRECTIONS] = {LINE_STEPS[0],     LINE_STEPS[1],     LINE_STEPS[2],     LINE_STEPS[3],
                                           DIAGONAL_STEPS[0], DIAGONAL_STEPS[1], DIAGONAL_STEPS[2], DIAGONAL_STEPS[3]};
constexpr int NO_DIRECTION = -1;

// Whether a ray direction runs towards higher square numbers (its nearest square is the lowest).
constexpr bool ray_runs_up(int direction) { return ray_steps[direction] > 0; }

// The squares along each ray from each square, the square itself left out.
inline constexpr std::array<std::array<square_set, SQUARES>, RAY_DIRECTIONS> ray_sets = [] {
    std::array<std::array<square_set, SQUARES>, RAY_DIRECTIONS> t{};
    for (int dir = 0; dir < RAY_DIRECTIONS; ++dir)
        for (int s = 0; s < SQUARES; ++s)
            for (int x = step_square(s, ray_steps[dir]); x >= 0; x = step_square(x, ray_steps[dir]))
                t[dir][s] |= square_bit(x);
    return t;
}();

// The step between neighbouring squares along each ray direction, in square numbers.
inline constexpr std::array<int, RAY_DIRECTIONS> ray_square_steps = [] {
    std::array<int, RAY_DIRECTIONS> t{};
    for (int dir = 0; dir < RAY_DIRECTIONS; ++dir) {
        const int rows = (ray_steps[dir] + MAILBOX_WIDTH / 2 + MAILBOX_WIDTH) / MAILBOX_WIDTH - 1;
        t[dir] = rows * FILES + (ray_steps[dir] - rows * MAILBOX_WIDTH);
    }
    return t;
}();

// One step past the last square of each ray from each square: a walk along the ray stops there.
inline constexpr std::array<std::array<int8_t, SQUARES>, RAY_DIRECTIONS> ray_stops = [] {
    std::array<std::array<int8_t, SQUARES>, RAY_DIRECTIONS> t{};
    for (int dir = 0; dir < RAY_DIRECTIONS; ++dir)
        for (int s = 0; s < SQUARES; ++s) {
            int last = s;
            for (int x = step_square(s, ray_steps[dir]); x >= 0; x = step_square(x, ray_steps[dir])) last = x;
            t[dir][s] = static_cast<int8_t>(last + ray_square_steps[dir]);
        }
    return t;
}();

// The ray direction of a mailbox step (indexed by step + RAY_STEP_OFFSET), NO_DIRECTION for other steps.
constexpr int RAY_STEP_OFFSET = MAILBOX_WIDTH + 1;
inline constexpr std::array<int8_t, 2 * RAY_STEP_OFFSET + 1> direction_of_step = [] {
    std::array<int8_t, 2 * RAY_STEP_OFFSET + 1> t{};
    for (auto& x : t) x = NO_DIRECTION;
    for (int dir = 0; dir < RAY_DIRECTIONS; ++dir) t[ray_steps[dir] + RAY_STEP_OFFSET] = static_cast<int8_t>(dir);
    return t;
}();

// The squares strictly between two squares on one line or diagonal (they must share one).
constexpr square_set squares_between(int from, int to) {
    const int direction = direction_of_step[ray_step[from][to] + RAY_STEP_OFFSET];
    return ray_sets[direction][from] & ~ray_sets[direction][to] & ~square_bit(to);
}

// The four diagonal rays of each square together, and the four line rays.
inline constexpr std::array<square_set, SQUARES> diagonal_sets = [] {
    std::array<square_set, SQUARES> t{};
    for (int s = 0; s < SQUARES; ++s)
        for (int dir = FIRST_DIAGONAL_DIRECTION; dir < RAY_DIRECTIONS; ++dir) t[s] |= ray_sets[dir][s];
    return t;
}();
inline constexpr std::array<square_set, SQUARES> line_sets = [] {
    std::array<square_set, SQUARES> t{};
    for (int s = 0; s < SQUARES; ++s)
        for (int dir = 0; dir < FIRST_DIAGONAL_DIRECTION; ++dir) t[s] |= ray_sets[dir][s];
    return t;
}();

// The squares a knight jump away from each square.
inline constexpr std::array<square_set, SQUARES> knight_sets = [] {
    std::array<square_set, SQUARES> t{};
    for (int s = 0; s < SQUARES; ++s)
        for (int d : move_offsets[KNIGHT]) {
            const int x = step_square(s, d);
            if (x >= 0) t[s] |= square_bit(x);
        }
    return t;
}();

// The eight squares around each square.
inline constexpr std::array<square_set, SQUARES> king_sets = [] {
    std::array<square_set, SQUARES> t{};
    for (int s = 0; s < SQUARES; ++s)
        for (int d : move_offsets[KING]) {
            const int x = step_square(s, d);
            if (x >= 0) t[s] |= square_bit(x);
        }
    return t;
}();

// The nearest square of a non-empty set of squares on the ray `direction` from some square.
[[gnu::always_inline]] inline int nearest_on_ray(square_set on_ray, int direction) {
    return ray_runs_up(direction) ? lowest_square(on_ray) : highest_square(on_ray);
}
