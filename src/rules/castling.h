// Castling as data of the variant: where king and rooks start and where they go, and the rules it
// makes for one position (from the variant's fixed array, or from a FEN's castling field for random
// arrays). The rules live in the position value, so that searches of different positions share none.
#pragma once

#include <cstdint>

#include "rules/squaresets.h"
#include "rules/types.h"

constexpr int NO_FILE = -1;
// The two castlings of a side: towards the j-file (king side) and towards the a-file (queen side).
constexpr int KING_SIDE = 0;
constexpr int QUEEN_SIDE = 1;
constexpr int CASTLING_RULES_PER_SIDE = 2;
constexpr int CASTLING_RULES = 2 * CASTLING_RULES_PER_SIDE;

// How a variant castles, by files on the side's first rank.
struct castling_layout {
    int king_file;                                // NO_FILE: random arrays, king and rooks found by the FEN
    int rook_files[CASTLING_RULES_PER_SIDE];      // the rooks' start files, unused for random arrays
    int king_to_files[CASTLING_RULES_PER_SIDE];   // where the king ends
    int rook_to_files[CASTLING_RULES_PER_SIDE];   // where the rook ends
    bool king_takes_rook;                         // a castling is written as the king's move onto its rook
};

// One castling move: the right it needs, its squares, and the squares that must be empty and not
// attacked; `move_to` is the to-square of its move value (the king's target, or its rook's square).
struct castling_rule {
    int right;
    int king_from;
    int king_to;
    int rook_from;
    int rook_to;
    int move_to;
    square_set must_be_empty;
    square_set must_be_safe;
    square_set landing;  // the king's target unless king or rook stands there: quick test of a blocked castling
};

// The castling of one position: its four rules (light king side, light queen side, dark ...) and,
// by square, the rights a move from or onto it keeps.
struct castling_setup {
    castling_rule rules[CASTLING_RULES];
    uint8_t rights_kept[SQUARES];
};

constexpr uint8_t ALL_CASTLE_RIGHTS = 15;

// The first-rank square of a side on a file.
constexpr int first_rank_square(int side, int file) { return (side == LIGHT ? (RANKS - 1) * FILES : 0) + file; }

// The squares from a to b on one rank, both included.
constexpr square_set squares_from_to(int a, int b) {
    return a == b ? square_bit(a) : squares_between(a, b) | square_bit(a) | square_bit(b);
}

// No castling at all: every rule out of use (no right names it, no move goes to it), every right kept.
constexpr castling_setup no_castling() {
    castling_setup c{};
    for (int i = 0; i < CASTLING_RULES; ++i)
        c.rules[i] = {1 << i, NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE, 0, 0, 0};
    for (uint8_t& kept : c.rights_kept) kept = ALL_CASTLE_RIGHTS;
    return c;
}

// Puts rule `index` (side * 2 + KING_SIDE or QUEEN_SIDE) into use for king and rook on these
// squares: everything on their paths and targets but the two pieces must be empty, and the king's
// path, its start and target included, must not be attacked.
constexpr void add_castling_rule(castling_setup& c, const castling_layout& layout, int index, int king_from,
                                 int rook_from) {
    const int side = index / CASTLING_RULES_PER_SIDE;
    const int wing = index % CASTLING_RULES_PER_SIDE;
    castling_rule& r = c.rules[index];
    r.king_from = king_from;
    r.rook_from = rook_from;
    r.king_to = first_rank_square(side, layout.king_to_files[wing]);
    r.rook_to = first_rank_square(side, layout.rook_to_files[wing]);
    r.move_to = layout.king_takes_rook ? rook_from : r.king_to;
    const square_set pieces = square_bit(king_from) | square_bit(rook_from);
    r.must_be_empty = (squares_from_to(king_from, r.king_to) | squares_from_to(rook_from, r.rook_to)) & ~pieces;
    r.must_be_safe = squares_from_to(king_from, r.king_to);
    r.landing = square_bit(r.king_to) & ~pieces;
    const int own_rights = 3 << (side * CASTLING_RULES_PER_SIDE);
    c.rights_kept[king_from] = static_cast<uint8_t>(c.rights_kept[king_from] & ~own_rights);
    c.rights_kept[rook_from] = static_cast<uint8_t>(c.rights_kept[rook_from] & ~r.right);
}

// The rules of a variant with a fixed array: both sides' rules from the layout's start files.
constexpr castling_setup fixed_castling(const castling_layout& layout) {
    castling_setup c = no_castling();
    for (int i = 0; i < CASTLING_RULES; ++i) {
        const int side = i / CASTLING_RULES_PER_SIDE;
        add_castling_rule(c, layout, i, first_rank_square(side, layout.king_file),
                          first_rank_square(side, layout.rook_files[i % CASTLING_RULES_PER_SIDE]));
    }
    return c;
}

// The castling rule whose move value goes to `to`, or nullptr.
inline const castling_rule* castling_rule_for(const castling_setup& c, int to) {
    for (const castling_rule& r : c.rules)
        if (r.move_to == to) return &r;
    return nullptr;
}
