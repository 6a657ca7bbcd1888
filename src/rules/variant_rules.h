// The rules of the ten-file variants beyond the pieces' moves: how they castle, the letter of the
// archbishop kind and whether the chancellor kind is in play.
#pragma once

#include "rules/castling.h"
#include "rules/types.h"

// The variant's rules that the board follows beyond the pieces' moves: castling, the letter of the
// archbishop kind in FEN and moves, and whether the chancellor kind is in play.
struct variant_rules {
    castling_layout castling;
    char archbishop_letter;
    bool has_chancellor;
};

// The variants' rules.
inline constexpr variant_rules GOTHIC_RULES = {{5, {9, 0}, {8, 2}, {7, 3}, false}, 'a', true};
inline constexpr variant_rules EMBASSY_RULES = {{4, {9, 0}, {7, 1}, {6, 2}, false}, 'a', true};
inline constexpr variant_rules JANUS_RULES = {{4, {9, 0}, {8, 1}, {7, 2}, false}, 'j', false};
inline constexpr variant_rules RANDOM_ARRAY_RULES = {{NO_FILE, {NO_FILE, NO_FILE}, {8, 2}, {7, 3}, true}, 'a', true};

// The letter of a piece kind in the variant, upper case.
constexpr char variant_piece_letter(const variant_rules& v, int kind) {
    return kind == ARCHBISHOP ? static_cast<char>(v.archbishop_letter - 'a' + 'A') : piece_letters[kind];
}

// The piece kind of a lower-case letter in the variant, or EMPTY.
constexpr int variant_piece_kind(const variant_rules& v, char lower) {
    for (int k = PAWN; k <= KING; ++k)
        if (variant_piece_letter(v, k) - 'A' + 'a' == lower) return k == CHANCELLOR && !v.has_chancellor ? EMPTY : k;
    return EMPTY;
}

// A variant by the name interfaces use: its start position and its rules.
struct board_variant {
    const char* name;
    const char* start_fen;
    variant_rules rules;
};

// The ten-file variants; capablanca's array castles as gothic does (the king on f, rooks in the
// corners), and caparandom without a FEN of its own starts from capablanca's array.
inline constexpr board_variant BOARD_VARIANTS[] = {
    {"gothic", "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -", GOTHIC_RULES},
    {"capablanca", "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq -", GOTHIC_RULES},
    {"embassy", "rnbqkcabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQKCABNR w KQkq -", EMBASSY_RULES},
    {"janus", "rjnbkqbnjr/pppppppppp/10/10/10/10/PPPPPPPPPP/RJNBKQBNJR w KQkq -", JANUS_RULES},
    {"caparandom", "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w JAja -", RANDOM_ARRAY_RULES},
};
constexpr int GOTHIC_VARIANT = 0;
constexpr int CAPABLANCA_VARIANT = 1;
constexpr int EMBASSY_VARIANT = 2;
constexpr int JANUS_VARIANT = 3;
constexpr int CAPARANDOM_VARIANT = 4;
constexpr int BOARD_VARIANT_COUNT = sizeof BOARD_VARIANTS / sizeof BOARD_VARIANTS[0];

// The gothic castling, which every position starts with.
inline constexpr castling_setup GOTHIC_CASTLING = fixed_castling(GOTHIC_RULES.castling);

