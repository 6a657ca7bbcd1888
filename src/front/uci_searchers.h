// The two searches "go" can run, the choice between them ("Search") and what both share: a new game
// clears both, since they lay their own entries over one table memory.
#pragma once

#include "front/uci_searcher.h"

namespace uci_mode {

// Which search answers "go": the playing search, or the fixed one of the console and xboard modes.
enum class search_kind { full, classic };
constexpr const char* SEARCH_NAMES[] = {"full", "classic"};

// The search "Search" chose.
uci_searcher& chosen_searcher();
// A new game for both searches: their tables and statistics cleared.
void clear_both_searches();
// Both searches' tables laid over the table memory again.
void attach_both_tables();
// "Search": a change clears the table, whose entries the other search cannot read, and says what
// the new search ignores of the options.
void search_changed();
// Says what the chosen search ignores of the options.
void tell_what_the_search_ignores();
// The table holds the playing search's entries, as the process starts.
void reset_searchers_state();

}  // namespace uci_mode
