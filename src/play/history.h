// The move-ordering statistics of the playing search: quiet-move history by side, from and to;
// continuation history, which scores a quiet move by the moves one and two plies before it; capture
// history by mover, target and victim; and the counter move to the previous move. Each value moves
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

// Quiet-move history after one particular move (by its mover and target): by mover and target.
using continuation_table = int16_t[PIECE_CODES][SQUARES];

struct move_history {
    // The quiet score of a move of mover `code` to `to` after the moves of the two plies before.
    int quiet_score(int s, int code, int from, int to, const continuation_table* one, const continuation_table* two) const {
        return quiet[s][from][to] + (one != nullptr ? (*one)[code][to] : 0) + (two != nullptr ? (*two)[code][to] : 0);
    }

    int16_t quiet[2][SQUARES][SQUARES];
    continuation_table continuation[PIECE_CODES][SQUARES];
    int16_t capture[PIECE_KINDS][SQUARES][PIECE_KINDS];
    move counter[PIECE_CODES][SQUARES];
};

}  // namespace play
