// The level of a search from the strength options, and its random numbers.
#include "front/uci_skill.h"

#include "classic/book.h"
#include "front/uci_settings.h"
#include "play/skill.h"

namespace uci_mode {

namespace {

constexpr int BOOK_RANDOM_BITS = 15;

}  // namespace

// Analysis and mates first, then the Elo, then the level.
double playing_level(const go_request& request) {
    if (analyse_mode || request.mate) return play::FULL_STRENGTH_LEVEL;
    if (limit_strength) return play::level_for_elo(uci_elo);
    return skill_level;
}

// A level below full, or a strength limit.
bool strength_options_weaken() { return skill_level < play::FULL_STRENGTH_LEVEL || limit_strength; }

// Two draws of the book's random source joined.
double uniform_random() {
    const int high = book_random() & BOOK_RANDOM_MAX;
    const int low = book_random() & BOOK_RANDOM_MAX;
    return static_cast<double>((high << BOOK_RANDOM_BITS) | low) / static_cast<double>(1 << (2 * BOOK_RANDOM_BITS));
}

}  // namespace uci_mode
