// UCI mode: the protocol loop, its command table and the commands beside "go" and "setoption".
// Nothing but protocol lines reach the output while it runs (front/uci_output.h).
#include "front/uci.h"

#include <cstdio>
#include <cstring>

#include "classic/hash.h"
#include "common/clock.h"
#include "front/uci_book.h"
#include "front/uci_go.h"
#include "front/uci_input.h"
#include "front/uci_inspect.h"
#include "front/uci_network.h"
#include "front/uci_option_table.h"
#include "front/uci_output.h"
#include "front/uci_playing_searcher.h"
#include "front/uci_position.h"
#include "front/uci_searchers.h"
#include "front/uci_table.h"
#include "front/uci_words.h"
#include "front/version.h"
#include "play/bench.h"
#include "play/evaluation.h"
#include "play/search.h"
#include "rules/keys.h"
#include "rules/position.h"

namespace uci_mode {

namespace {

constexpr int UCI_MAX_WORDS = GAME_HISTORY_SIZE + 32;

// The benchmark's nodes per second.
unsigned long long bench_nps(const play::bench_result& r) {
    return r.nodes * MS_PER_SECOND / static_cast<unsigned long long>(r.ms > 0 ? r.ms : 1);
}

// "position": set up, or say why not and keep the last good position.
void command_position(char** words, int count) {
    char why[REASON_SIZE];
    if (set_position_from_words(words, count, why, sizeof why) != position_outcome::set_up) send_info_string("%s", why);
}

// "isready": the table made as "Hash" asks and the books read now, before any clock runs.
void command_isready() {
    prepare_table();
    hold_books();
    send("readyok");
}

// The identity, the options and "uciok".
void announce() {
    send("id name %s %s", PROGRAM_NAME, PROGRAM_VERSION);
    send("id author %s", PROGRAM_AUTHOR);
    announce_options();
    send("uciok");
}

// The commands beside the protocol.
constexpr const char* EXTRA_COMMANDS[][2] = {
    {"d", "the board, its FEN and key"},
    {"eval", "the static scores: classic, and the playing evaluation term by term"},
    {"go perft N", "the move paths of N plies, per legal move"},
    {"bench [depth]", "the playing search's benchmark: a fixed suite to a fixed depth, its node count"},
    {"help", "this list"},
};

// "help": the commands beside the protocol, then each option with its values and what it does.
void command_help() {
    send("Commands beside the protocol:");
    for (const auto& c : EXTRA_COMMANDS) send("  %s: %s", c[0], c[1]);
    send("Options (setoption name <name> value <value>):");
    list_options();
}

// "d": the board and its FEN.
void command_display(char**, int) { print_board_and_fen(protocol_out); std::fflush(protocol_out); }

// "eval": both static scores.
void command_eval(char**, int) {
    print_evaluation(protocol_out, play::evaluation_description(playing_worker()).c_str());
    std::fflush(protocol_out);
}

// "go perft N" in place of a search.
void command_perft(char** words, int count) {
    int depth = 0;
    if (count < 1 || !read_number(words[0], depth) || depth < 1 || depth > MAX_UCI_PERFT_DEPTH) {
        send("info string go perft takes a depth from 1 to %d", MAX_UCI_PERFT_DEPTH);
        return;
    }
    print_perft(protocol_out, depth);
    std::fflush(protocol_out);
}

// "go": a search, or "go perft N".
void command_go_or_perft(char** words, int count) {
    if (count > 0 && same_name(words[0], "perft"))
        command_perft(words + 1, count - 1);
    else
        command_go(words, count);
}

// The playing search's benchmark to `depth`, its figures sent; the start position of the variant afterwards.
play::bench_result run_and_report_bench(int depth) {
    play::worker& w = playing_worker();
    const play::bench_result r = play::run_bench(w, depth);
    play::clear_worker(w);
    set_variant_start();
    send("Positions: %d, depth %d", r.positions, depth);
    send("Time: %d ms", r.ms);
    send("Nodes searched: %llu", static_cast<unsigned long long>(r.nodes));
    send("Nodes/second: %llu", bench_nps(r));
    send("Evaluation: %s", play::evaluation_description(w).c_str());
    return r;
}

// "bench [depth]": the playing search's benchmark, its node count the search's signature.
void command_bench(char** words, int count) {
    int depth = play::BENCH_DEPTH;
    if (count > 0 && (!read_number(words[0], depth) || depth < 1 || depth > play::MAX_SEARCH_DEPTH - 1)) {
        send("info string bench takes a depth from 1 to %d", play::MAX_SEARCH_DEPTH - 1);
        return;
    }
    run_and_report_bench(depth);
}

// What a command word does with the words after it.
struct uci_command {
    const char* word;
    void (*run)(char** words, int count);
};

// "stop" and "ponderhit" with no search running, "debug" and any unknown word do nothing.
constexpr uci_command COMMANDS[] = {
    {"uci", [](char**, int) { announce(); }},
    {"isready", [](char**, int) { command_isready(); }},
    {"ucinewgame", [](char**, int) { clear_both_searches(); }},
    {"position", command_position},
    {"go", command_go_or_perft},
    {"setoption", command_setoption},
    {"bench", command_bench},
    {"d", command_display},
    {"eval", command_eval},
    {"help", [](char**, int) { command_help(); }},
    {"quit", [](char**, int) { input_over = true; }},
};

// Runs one command line.
void run_command(char* text) {
    static char* words[UCI_MAX_WORDS];
    const int count = split_words(text, words, UCI_MAX_WORDS);
    if (count == 0) return;
    for (const uci_command& c : COMMANDS) {
        if (std::strcmp(words[0], c.word) != 0) continue;
        c.run(words + 1, count - 1);
        return;
    }
}

}  // namespace

}  // namespace uci_mode

// The protocol loop: the tables brought into memory and emptied, announce, then one command line after another
// until "quit" or the end of input, and the lines kept from before them.
void uci() {
    using namespace uci_mode;
    std::printf("\n");
    divert_console_output();
    touch_hash_tables();
    attach_both_tables();
    // The console may have left entries of the fixed search in the memory both searches share.
    clear_both_searches();
    set_variant_start();
    announce();
    while (char* text = next_line()) run_command(text);
    restore_console_output();
}

// "keldra bench": the UCI mode's benchmark at its default depth, on one thread with its own table, then
// the one line "N nodes M nps" that testing frameworks read from an engine's command-line bench.
int command_line_bench() {
    using namespace uci_mode;
    divert_console_output();
    init_hashpieces();
    const play::bench_result r = run_and_report_bench(play::BENCH_DEPTH);
    send("%llu nodes %llu nps", static_cast<unsigned long long>(r.nodes), bench_nps(r));
    restore_console_output();
    return 0;
}

// Every option at its default, no search state and nothing pending; the table in memory stays as it is
// (the next "isready" or "go" makes the default one if it differs).
void reset_uci_state() {
    using namespace uci_mode;
    reset_option_values();
    restore_network_options();
    reset_searchers_state();
    reset_input_state();
    reset_book_state();
    reset_uci_position_state();
}
