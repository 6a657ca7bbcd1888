// The choice of search, and the table both searches share.
#include "front/uci_searchers.h"

#include "front/uci_classic_searcher.h"
#include "front/uci_playing_searcher.h"
#include "front/uci_settings.h"
#include "front/uci_skill.h"

namespace uci_mode {

namespace {

// The search whose entries the table in memory holds.
search_kind table_holds = search_kind::full;

// The search the option chose.
search_kind chosen_search() { return static_cast<search_kind>(search_index); }

}  // namespace

// The searcher of the chosen kind.
uci_searcher& chosen_searcher() {
    return chosen_search() == search_kind::classic ? classic_searcher() : playing_searcher();
}

// The fixed search's tables reset, the playing search's table and statistics cleared.
void clear_both_searches() {
    classic_searcher().clear();
    playing_searcher().clear();
}

// Only the playing search keeps a view of the memory of its own.
void attach_both_tables() {
    classic_searcher().attach_table();
    playing_searcher().attach_table();
}

// Cleared when the other search's entries are there.
void search_changed() {
    if (chosen_search() != table_holds) clear_both_searches();
    table_holds = chosen_search();
    tell_what_the_search_ignores();
}

// Asked of the chosen search, with the options as they are.
void tell_what_the_search_ignores() {
    chosen_searcher().tell_what_it_ignores(multipv_lines, strength_options_weaken(), search_threads);
}

// The playing search's entries.
void reset_searchers_state() { table_holds = search_kind::full; }

}  // namespace uci_mode
