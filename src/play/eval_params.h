// The weights of the playing evaluation: one list of (middle game, endgame) pairs, in named groups,
// which the evaluation reads and the tuner fits. Every term of the evaluation is a weight of this list
// times a count from the position (the coefficient the tuner sees).
#pragma once

#include <array>
#include <cstdint>

#include "rules/squaresets.h"
#include "rules/types.h"

namespace play {

// A middle-game and an endgame value, blended by the game phase.
struct score_pair {
    int mg;
    int eg;
    constexpr score_pair operator+(score_pair o) const { return {mg + o.mg, eg + o.eg}; }
    constexpr score_pair operator-(score_pair o) const { return {mg - o.mg, eg - o.eg}; }
    constexpr score_pair operator*(int k) const { return {mg * k, eg * k}; }
    constexpr score_pair& operator+=(score_pair o) {
        mg += o.mg;
        eg += o.eg;
        return *this;
    }
};

// The most squares a piece of each kind reaches: its mobility table has one entry per count.
constexpr std::array<int, PIECE_KINDS> MOBILITY_COUNTS = [] {
    std::array<int, PIECE_KINDS> t{};
    for (int s = 0; s < SQUARES; ++s) {
        const int knight = count_squares(knight_sets[s]);
        const int diagonal = count_squares(diagonal_sets[s]);
        const int line = count_squares(line_sets[s]);
        const int reach[PIECE_KINDS] = {0, knight, diagonal, line, diagonal + knight, line + knight, diagonal + line,
                                        count_squares(king_sets[s])};
        for (int p = 0; p < PIECE_KINDS; ++p)
            if (reach[p] + 1 > t[p]) t[p] = reach[p] + 1;
    }
    t[PAWN] = 0;
    return t;
}();

// ---------------------------------------------------------------- the groups, in list order

constexpr int RELATIVE_RANKS = RANKS;
constexpr int SHELTER_DISTANCES = RANKS;  // 0..6 ranks ahead of the king, 7: no pawn

enum param_group : int {
    GROUP_MATERIAL,          // [kind]
    GROUP_SQUARE,            // [kind][square, from the side's own view]
    GROUP_MOBILITY,          // [kind][squares reached]
    GROUP_KING_ATTACKERS,    // [attacking kind]: pieces that reach the squares around the enemy king
    GROUP_KING_ZONE_HITS,    // [attacking kind]: squares around the enemy king they reach
    GROUP_SHELTER,           // [distance ahead of the king of the nearest own pawn, per file near it]
    GROUP_STORM,             // [relative rank of the nearest enemy pawn, per file near the king]
    GROUP_PAWN_DOUBLED,
    GROUP_PAWN_ISOLATED,
    GROUP_PAWN_BACKWARD,
    GROUP_PAWN_CONNECTED,    // [relative rank]
    GROUP_PASSED,            // [relative rank]
    GROUP_PASSED_FREE,       // [relative rank]: no piece on the way to the last rank
    GROUP_PASSED_OWN_KING,   // [relative rank] x the own king's distance to the square ahead
    GROUP_PASSED_ENEMY_KING, // [relative rank] x the enemy king's distance to the square ahead
    GROUP_BISHOP_PAIR,
    GROUP_OPEN_FILE,         // [kind]: no pawn on the file (rooks, chancellors, queens)
    GROUP_HALF_OPEN_FILE,    // [kind]: no own pawn on the file
    GROUP_SEVENTH_RANK,      // [kind]: on the enemy's second rank
    GROUP_PAWN_THREAT,       // [kind]: attacked by an enemy pawn
    GROUP_TEMPO,
    GROUP_COUNT,
};

// The number of weights in each group.
constexpr std::array<int, GROUP_COUNT> GROUP_SIZES = [] {
    std::array<int, GROUP_COUNT> t{};
    t[GROUP_MATERIAL] = PIECE_KINDS;
    t[GROUP_SQUARE] = PIECE_KINDS * SQUARES;
    int mobility = 0;
    for (int c : MOBILITY_COUNTS) mobility += c;
    t[GROUP_MOBILITY] = mobility;
    t[GROUP_KING_ATTACKERS] = PIECE_KINDS;
    t[GROUP_KING_ZONE_HITS] = PIECE_KINDS;
    t[GROUP_SHELTER] = SHELTER_DISTANCES;
    t[GROUP_STORM] = RELATIVE_RANKS;
    t[GROUP_PAWN_DOUBLED] = 1;
    t[GROUP_PAWN_ISOLATED] = 1;
    t[GROUP_PAWN_BACKWARD] = 1;
    t[GROUP_PAWN_CONNECTED] = RELATIVE_RANKS;
    t[GROUP_PASSED] = RELATIVE_RANKS;
    t[GROUP_PASSED_FREE] = RELATIVE_RANKS;
    t[GROUP_PASSED_OWN_KING] = RELATIVE_RANKS;
    t[GROUP_PASSED_ENEMY_KING] = RELATIVE_RANKS;
    t[GROUP_BISHOP_PAIR] = 1;
    t[GROUP_OPEN_FILE] = PIECE_KINDS;
    t[GROUP_HALF_OPEN_FILE] = PIECE_KINDS;
    t[GROUP_SEVENTH_RANK] = PIECE_KINDS;
    t[GROUP_PAWN_THREAT] = PIECE_KINDS;
    t[GROUP_TEMPO] = 1;
    return t;
}();

// Where each group starts in the list.
constexpr std::array<int, GROUP_COUNT + 1> GROUP_STARTS = [] {
    std::array<int, GROUP_COUNT + 1> t{};
    for (int g = 0; g < GROUP_COUNT; ++g) t[g + 1] = t[g] + GROUP_SIZES[g];
    return t;
}();

constexpr int PARAM_COUNT = GROUP_STARTS[GROUP_COUNT];

// Where each kind's mobility table starts within its group.
constexpr std::array<int, PIECE_KINDS> MOBILITY_STARTS = [] {
    std::array<int, PIECE_KINDS> t{};
    for (int p = 1; p < PIECE_KINDS; ++p) t[p] = t[p - 1] + MOBILITY_COUNTS[p - 1];
    return t;
}();

// The group names, as the "eval" listing and the generated weight table print them.
constexpr const char* GROUP_NAMES[GROUP_COUNT] = {
    "material",       "square",      "mobility",       "king attackers", "king zone hits",  "shelter",
    "storm",          "doubled",     "isolated",       "backward",       "connected",       "passed",
    "passed free",    "passed own king", "passed enemy king", "bishop pair", "open file", "half-open file",
    "seventh rank",   "pawn threat", "tempo",
};

// The index of weight `i` of group g.
constexpr int param_index(param_group g, int i = 0) { return GROUP_STARTS[g] + i; }

// The game phase: each piece but pawns and kings counts its weight; the start position has MAX_PHASE.
constexpr int PHASE_WEIGHTS[PIECE_KINDS] = {0, 1, 1, 2, 3, 3, 4, 0};
constexpr int MAX_PHASE = 2 * (2 * 1 + 2 * 1 + 2 * 2 + 3 + 3 + 4);
// Endgame scale factors are in 64ths.
constexpr int SCALE_FULL = 64;

}  // namespace play
