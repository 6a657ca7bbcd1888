// The UCI "position" command: variants and their start positions, FEN checks, and set-up with moves
// that either succeeds whole or leaves the last good position.
#pragma once

// The board's variants by the names interfaces use; they differ only in the start position.
struct variant_rule {
    const char* name;
    const char* start_fen;
    bool has_book;  // the opening books hold lines of this variant
};

constexpr variant_rule VARIANTS[] = {
    {"gothic", "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -", true},
    {"capablanca", "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq -", false},
};
constexpr int VARIANT_COUNT = sizeof VARIANTS / sizeof VARIANTS[0];

// The variant played now; set by the UCI_Variant option.
extern int current_variant;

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
