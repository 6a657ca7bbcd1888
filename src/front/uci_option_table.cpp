// The option table and what reads it.
#include "front/uci_option_table.h"

#include <array>
#include <cstring>

#include "front/uci_network.h"
#include "front/uci_options.h"
#include "front/uci_output.h"
#include "front/uci_position.h"
#include "front/uci_searchers.h"
#include "front/uci_settings.h"
#include "front/uci_table.h"
#include "front/uci_words.h"
#include "play/network_store.h"
#include "play/search_team.h"
#include "play/skill.h"

namespace uci_mode {

namespace {

// Keeps the settings of the UCI mode in one list and carries a command's change to them. A row
// points at the variable behind its option, so other code reads that variable without going
// through the table. Setting an option joins the words, finds the row, checks the value, stores it
// and then runs the row's action; a refusal returns before anything is stored. The variant row
// holds only a span over the array of names built here, so that array must live as long as the
// table.
constexpr auto VARIANT_NAMES = [] {
    std::array<const char*, VARIANT_COUNT> names{};
    // Name v belongs to entry v of VARIANTS, and a combo stores the index of the matching choice,
    // so current_variant can index VARIANTS directly. Another order here would select the wrong
    // variant.
    for (int v = 0; v < VARIANT_COUNT; ++v) names[v] = VARIANTS[v].name;
    return names;
}();

// The options, in the order the handshake announces them.
constexpr uci_option OPTIONS[] = {
    {"UCI_Variant", option_type::combo, &current_variant, 0, 0, 0, VARIANT_NAMES, set_variant_start,
     "the variant: its start position (`position startpos`), castling and pieces (see the table of variants), and books"},
    {"Hash", option_type::spin, &hash_mib, DEFAULT_HASH_MIB, MIN_HASH_MIB, MAX_HASH_MIB, {}, nullptr,
     "MiB of the transposition table: the largest power of two of entries that fits, made at the next "
     "`isready` or `go`; more than half of the machine's memory is refused"},
    {"Threads", option_type::spin, &search_threads, 1, 1, play::MAX_THREADS, {}, tell_what_the_search_ignores,
     "the threads `Search full` searches on, all sharing the table; the strength levels below full "
     "strength and `Search classic` search on one"},
    {"Clear Hash", option_type::button, nullptr, 0, 0, 0, {}, clear_both_searches,
     "empties the table and the search statistics"},
    {"MultiPV", option_type::spin, &multipv_lines, 1, 1, MAX_MULTIPV, {}, tell_what_the_search_ignores,
     "the best lines shown at each depth (`Search full`); `bestmove` is the first"},
    {"Ponder", option_type::check, &ponder_option, 0, 0, 0, {}, nullptr,
     "`bestmove` names the reply it expects (`ponder`), for `go ponder` and `ponderhit`"},
    {"OwnBook", option_type::check, &own_book, 1, 0, 0, {}, nullptr,
     "the opening books (gothic) in timed games"},
    {"Skill Level", option_type::spin, &skill_level, play::FULL_STRENGTH_LEVEL, play::MIN_SKILL_LEVEL,
     play::FULL_STRENGTH_LEVEL, {}, tell_what_the_search_ignores,
     "strength for play against people, 20 is full strength (`Search full`)"},
    {"UCI_LimitStrength", option_type::check, &limit_strength, 0, 0, 0, {}, tell_what_the_search_ignores,
     "plays at `UCI_Elo` instead of the Skill Level"},
    {"UCI_Elo", option_type::spin, &uci_elo, play::WEAKEST_ELO, play::WEAKEST_ELO, play::STRONGEST_ELO, {}, nullptr,
     "the strength under `UCI_LimitStrength`, on the measured scale of \"Strength levels\""},
    {"UCI_AnalyseMode", option_type::check, &analyse_mode, 0, 0, 0, {}, nullptr,
     "analysis: no book and no strength limit"},
    {"Search", option_type::combo, &search_index, static_cast<int>(search_kind::full), 0, 0, SEARCH_NAMES,
     search_changed, "`full`, the playing search, or `classic`, the fixed search of the console and xboard modes"},
    {"Move Overhead", option_type::spin, &move_overhead_ms, DEFAULT_MOVE_OVERHEAD_MS, 0, MAX_MOVE_OVERHEAD_MS, {},
     nullptr, "milliseconds kept back per move for the interface's own delays"},
    {"Use NNUE", option_type::check, &use_network, 1, 0, 0, {}, network_choice_changed,
     "`Search full` evaluates with the network (the built-in one, or `EvalFile`'s); false: the hand-made evaluation"},
    {"EvalFile", option_type::string, nullptr, 0, 0, 0, {}, eval_file_changed,
     "the network file `Use NNUE` evaluates with; `<default>` or nothing: the built-in network", &eval_file,
     play::DEFAULT_NETWORK_NAME},
};

}  // namespace

// One line a row.
void announce_options() {
    char text[INFO_TEXT_SIZE];
    for (const uci_option& o : OPTIONS) {
        format_option_line(o, text, sizeof text);
        // The text passes through "%s" because send takes a printf format, where a percent sign in
        // an option's text would be read as a conversion.
        send("%s", text);
    }
}

// The name runs to "value", the value to the end of the line.
void command_setoption(char** words, int count) {
    // With the words "name Skill Level value 5", name_at becomes 1 and value_at 3: words 1 and 2
    // are the name, word 4 the value. Without "value", value_at stays at count and the name takes
    // all the remaining words.
    int name_at = -1, value_at = count;
    for (int i = 0; i < count; ++i) {
        if (name_at < 0 && std::strcmp(words[i], "name") == 0) name_at = i + 1;
        else if (name_at >= 0 && std::strcmp(words[i], "value") == 0) {
            // Stopping at the first "value" after the name leaves later words spelled the same
            // inside the value's text.
            value_at = i;
            break;
        }
    }
    if (name_at < 0) return;
    char name[REASON_SIZE], value[REASON_SIZE];
    join_words(words, name_at, value_at, name, sizeof name);
    join_words(words, value_at + 1, count, value, sizeof value);
    const uci_option* o = find_option(OPTIONS, name);
    if (o == nullptr) {
        send_info_string("no such option: %s", name);
        return;
    }
    int v = 0;
    // Button and string rows have no value pointer and skip this check: a button ignores whatever
    // value came with it, and a string takes the joined text.
    if (o->value != nullptr && !read_option_value(*o, value, v)) {
        char accepted[REASON_SIZE], kept[REASON_SIZE];
        format_accepted_values(*o, accepted, sizeof accepted);
        // Nothing has been stored yet, so this formats the old setting, which stays in force.
        format_value(*o, *o->value, kept, sizeof kept);
        send_info_string("%s takes %s, not %s; it stays %s", o->name, accepted, value[0] != '\0' ? value : "nothing", kept);
        return;
    }
    if (o->value != nullptr) *o->value = v;
    if (o->text != nullptr) *o->text = value;
    // The action takes no argument and reads the new setting from its variable, as
    // network_choice_changed does with use_network, so it must follow the store. It runs even when
    // the value has not changed.
    if (o->changed != nullptr) o->changed();
}

// "name | values | default | help", a button without values.
void list_options() {
    char accepted[REASON_SIZE], default_value[REASON_SIZE];
    for (const uci_option& o : OPTIONS) {
        format_accepted_values(o, accepted, sizeof accepted);
        // For a string row format_value ignores the number and gives the default text, so one call
        // serves every type of row.
        format_value(o, o.default_value, default_value, sizeof default_value);
        if (o.type == option_type::button)
            send("  %s | button | | %s", o.name, o.help);
        else
            send("  %s | %s | %s | %s", o.name, accepted, default_value, o.help);
    }
}

// The defaults of the rows.
void reset_option_values() { reset_options(OPTIONS); }

}  // namespace uci_mode
