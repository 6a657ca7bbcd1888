// The move-ordering statistics of the playing search: quiet-move history by side, from and to, capture
// history by mover, target and victim, and the counter move to the previous move. Each value moves
// toward a bonus or a malus and saturates, so that recent results weigh most.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "rules/types.h"

namespace play {

constexpr int HISTORY_LIMIT = 16384;
constexpr int PIECE_CODES = 2 * PIECE_KINDS;  // side * PIECE_KINDS + kind

// Adds `bonus` (negative for a malus) to an entry, slowing as it nears the limit.
inline void apply_history_bonus(int16_t& entry, int bonus) {
    const int clamped = bonus > HISTORY_LIMIT ? HISTORY_LIMIT : bonus < -HISTORY_LIMIT ? -HISTORY_LIMIT : bonus;
    entry = static_cast<int16_t>(entry + clamped - entry * std::abs(clamped) / HISTORY_LIMIT);
}

// The bonus for a move that cut off at `depth` (and the malus for the moves tried before it).
inline int history_bonus(int depth) {
    const int b = 16 * depth * depth + 32 * depth + 16;
    return b > 1600 ? 1600 : b;
}

struct move_history {
    int16_t quiet[2][SQUARES][SQUARES];
    int16_t capture[PIECE_KINDS][SQUARES][PIECE_KINDS];
    move counter[PIECE_CODES][SQUARES];
};

}  // namespace play
