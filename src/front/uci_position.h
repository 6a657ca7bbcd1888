// The UCI "position" command: variants and their start positions, FEN checks, and set-up with moves
// that either succeeds whole or leaves the last good position.
#pragma once

#include "rules/types.h"
#include "rules/variant_rules.h"

// The board's variants by the names interfaces use: their start positions and their rules
// (castling, the archbishop's letter, the pieces in play).
struct variant_rule {
    const char* name;
    const char* start_fen;
    bool has_book;  // the opening books hold lines of this variant
    variant_rules rules;
};

// A board variant with whether the books hold its lines.
constexpr variant_rule with_books(const board_variant& v, bool has_book) { return {v.name, v.start_fen, has_book, v.rules}; }

constexpr variant_rule VARIANTS[] = {
    with_books(BOARD_VARIANTS[GOTHIC_VARIANT], true),      with_books(BOARD_VARIANTS[CAPABLANCA_VARIANT], false),
    with_books(BOARD_VARIANTS[EMBASSY_VARIANT], false),    with_books(BOARD_VARIANTS[JANUS_VARIANT], false),
    with_books(BOARD_VARIANTS[CAPARANDOM_VARIANT], false),
};
constexpr int VARIANT_COUNT = sizeof VARIANTS / sizeof VARIANTS[0];

// The variant played now; set by the UCI_Variant option.
extern int current_variant;

// Coordinate text of a move as the current variant writes it.
const char* uci_move_text(move m);

// What "position" came to: set up, or refused (the last good position kept) because it was wrong or
// because its moves do not fit into the game record.
enum class position_outcome { set_up, refused, record_full };

// The last "position" was refused because its moves did not fit into the game record: the position
// on the board is not the interface's, so "go" has no move to give.
extern bool board_is_not_the_interfaces;

// Sets up "position" from its words after the command word (startpos or fen ..., then moves ...).
// On a refusal `why` says why, and the last good position is back on the board.
position_outcome set_position_from_words(const char* const* words, int count, char* why, int why_size);
// Sets up the current variant's start position, which is also the last good one.
void set_variant_start();
// The last good position is the start of the gothic variant, as the process starts.
void reset_uci_position_state();
