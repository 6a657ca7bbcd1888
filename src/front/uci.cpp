// UCI mode: commands read line by line, searches that poll the input for "stop", "isready" and
// "quit", and nothing but protocol lines on the output (the engine's console texts go nowhere).
#include "front/uci.h"

#include <sys/types.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "classic/book.h"
#include "classic/hash.h"
#include "classic/ordering.h"
#include "classic/search.h"
#include "classic/search_lines.h"
#include "classic/think.h"
#include "classic/time_control.h"
#include "front/input.h"
#include "front/uci_position.h"
#include "front/uci_time.h"
#include "front/version.h"
#include "play/bench.h"
#include "play/search.h"
#include "play/time_use.h"
#include "rules/chars.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/notation.h"
#include "rules/position.h"

namespace {

// The longest line read: a position command with a move list as long as the game record.
constexpr int UCI_LINE_SIZE = 65536;
constexpr int UCI_MAX_WORDS = GAME_HISTORY_SIZE + 32;
// Lines that arrive during a search and are no search command wait here for its end.
constexpr int PENDING_LINES = 4;
constexpr int REASON_SIZE = 256;
constexpr int DEFAULT_MOVE_OVERHEAD_MS = 30;
constexpr int MAX_MOVE_OVERHEAD_MS = 5000;

// Which search answers "go": the playing search, or the fixed one of the console and xboard modes.
enum class search_kind { full, classic };
constexpr const char* SEARCH_NAMES[] = {"full", "classic"};

// Options.
bool own_book = true;
int move_overhead_ms = DEFAULT_MOVE_OVERHEAD_MS;
search_kind search_choice = search_kind::full;

// The playing search's state and its table, laid over the fixed search's table memory.
play::worker play_worker;
play::transposition_table play_table;

// Where protocol lines go (the real standard output) while standard output itself discards.
std::FILE* protocol_out = nullptr;
std::FILE* discarding_stdout = nullptr;

// The search in progress: its plan, and what the input asked for meanwhile.
search_plan running_plan{};
go_request running_request{};
bool stop_requested = false;
bool quit_requested = false;
bool ponderhit_received = false;

char line[UCI_LINE_SIZE];
// A line read while thinking (the search's poll and the wait for "stop").
char thinking_line[UCI_LINE_SIZE];
char pending[PENDING_LINES][UCI_LINE_SIZE];
int pending_first = 0;
int pending_count = 0;

// Swallows everything written to it.
ssize_t discard_write(void*, const char*, size_t size) { return static_cast<ssize_t>(size); }

// From now on standard output discards, and protocol lines go to the stream it was.
void divert_console_output() {
    std::fflush(stdout);
    protocol_out = stdout;
    cookie_io_functions_t discard{};
    discard.write = discard_write;
    discarding_stdout = fopencookie(nullptr, "w", discard);
    if (discarding_stdout != nullptr) stdout = discarding_stdout;
}

// Standard output is the protocol stream again.
void restore_console_output() {
    if (discarding_stdout == nullptr) return;
    std::fflush(protocol_out);
    std::fclose(discarding_stdout);
    stdout = protocol_out;
    discarding_stdout = nullptr;
}

// Ends the protocol line being written and sends it at once.
void end_line() {
    std::fputc('\n', protocol_out);
    std::fflush(protocol_out);
}

// Writes one whole protocol line and sends it at once.
__attribute__((format(printf, 1, 2))) void send(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(protocol_out, format, args);
    va_end(args);
    end_line();
}

// Splits text into blank-separated words in place; returns their number.
int split_words(char* text, char** words, int max_words) {
    int n = 0;
    char* p = text;
    for (;;) {
        while (is_space(*p)) *p++ = '\0';
        if (*p == '\0' || n == max_words) return n;
        words[n++] = p;
        while (*p != '\0' && !is_space(*p)) ++p;
    }
}

// Keeps a line that arrived during a search for when it ends; the oldest is kept when all are taken.
void keep_for_later(const char* text) {
    if (pending_count == PENDING_LINES) {
        send("info string busy: dropped a command sent during the search");
        return;
    }
    std::snprintf(pending[(pending_first + pending_count) % PENDING_LINES], UCI_LINE_SIZE, "%s", text);
    ++pending_count;
}

// The next command line: one kept during a search first, then standard input; false at its end.
bool next_line() {
    if (pending_count > 0) {
        std::snprintf(line, sizeof line, "%s", pending[pending_first]);
        pending_first = (pending_first + 1) % PENDING_LINES;
        --pending_count;
        return true;
    }
    return read_long_line(line, UCI_LINE_SIZE);
}

// The first word of a line, compared whole.
bool first_word_is(const char* text, const char* word) {
    while (is_space(*text)) ++text;
    const size_t n = std::strlen(word);
    return std::strncmp(text, word, n) == 0 && (text[n] == '\0' || is_space(text[n]));
}

// The score as UCI writes it: centipawns, or mate in moves (negative when the side to move is mated).
void format_score(int score, char* out, size_t size) {
    if (score > MATE_BOUND)
        std::snprintf(out, size, "mate %d", (MATE_SCORE - score + 1) / 2);
    else if (score < -MATE_BOUND)
        std::snprintf(out, size, "mate %d", -((MATE_SCORE + score) / 2));
    else
        std::snprintf(out, size, "cp %d", score);
}

// One info line for a finished iteration.
void report_iteration(int depth, int score, const move* pv_line, int length) {
    const int time = elapsed_ms();
    const unsigned long long counted = static_cast<unsigned>(nodes);
    const unsigned long long nps = counted * MS_PER_SECOND / static_cast<unsigned long long>(time > 0 ? time : 1);
    char score_text[32];
    format_score(score, score_text, sizeof score_text);
    std::fprintf(protocol_out, "info depth %d score %s time %d nodes %llu nps %llu pv", depth, score_text, time, counted,
                 nps);
    for (int i = 0; i < length; ++i) std::fprintf(protocol_out, " %s", move_to_text(pv_line[i]));
    end_line();
}

// After "ponderhit" the search runs on under the time it would have had, counted from now.
void start_timing_after_ponder() {
    go_request timed = running_request;
    timed.ponder = false;
    const search_plan plan = plan_search(timed, side, move_overhead_ms);
    if (plan.analysis) return;
    const int now = elapsed_ms();
    move_time_ms = now + plan.hard_ms;
    soft_stop_ms = plan.soft_ms > 0 ? now + plan.soft_ms : 0;
}

// Serves one line that arrived while thinking; true when the search is to end.
bool serve_line_while_thinking(const char* text) {
    if (first_word_is(text, "isready")) {
        send("readyok");
    } else if (first_word_is(text, "stop")) {
        stop_requested = true;
        return true;
    } else if (first_word_is(text, "quit")) {
        quit_requested = true;
        return true;
    } else if (first_word_is(text, "ponderhit")) {
        ponderhit_received = true;
        if (running_request.ponder) start_timing_after_ponder();
    } else if (text[0] != '\0') {
        keep_for_later(text);
    }
    return false;
}

// Serves every line that is waiting; true when one of them ends the search.
bool input_ends_search() {
    while (input_waiting()) {
        if (!read_long_line(thinking_line, UCI_LINE_SIZE)) {
            quit_requested = true;
            return true;
        }
        if (serve_line_while_thinking(thinking_line)) return true;
    }
    return false;
}

// The fixed search's poll, at every time check: the node limit, then every line that is waiting.
void poll_during_search() {
    if (running_plan.nodes > 0 && static_cast<unsigned>(nodes) >= static_cast<unsigned>(running_plan.nodes))
        throw search_timeout{};
    if (input_ends_search()) throw search_timeout{};
}

// The playing search's reports as info lines, and its poll of the input.
class uci_listener : public play::search_listener {
public:
    // One info line per finished iteration or aspiration failure.
    void iteration(const play::iteration_report& r) override {
        const unsigned long long nps =
            r.nodes * MS_PER_SECOND / static_cast<unsigned long long>(r.time_ms > 0 ? r.time_ms : 1);
        char score[32];
        if (play::is_mate_score(r.score))
            std::snprintf(score, sizeof score, "mate %d", play::mate_in_moves(r.score));
        else
            std::snprintf(score, sizeof score, "cp %d", r.score);
        const char* kind = r.kind == play::bound::lower ? " lowerbound" : r.kind == play::bound::upper ? " upperbound" : "";
        std::fprintf(protocol_out,
                     "info depth %d seldepth %d multipv %d score %s%s nodes %llu nps %llu hashfull %d time %d pv",
                     r.depth, r.sel_depth, r.multipv, score, kind, static_cast<unsigned long long>(r.nodes), nps,
                     r.hashfull, r.time_ms);
        for (int i = 0; i < r.pv_length; ++i) std::fprintf(protocol_out, " %s", move_to_text(r.pv[i]));
        end_line();
    }
    // The root move being searched.
    void current_move(int depth, move m, int number) override {
        send("info depth %d currmove %s currmovenumber %d", depth, move_to_text(m), number);
    }
    bool poll() override { return input_ends_search(); }
};

// In analysis a finished search still waits for "stop" (or "ponderhit") before its best move.
void wait_for_stop() {
    while (!stop_requested && !quit_requested && !(running_request.ponder && ponderhit_received)) {
        if (!read_long_line(thinking_line, UCI_LINE_SIZE)) {
            quit_requested = true;
            return;
        }
        serve_line_while_thinking(thinking_line);
    }
}

// The first legal move here, or NULL_MOVE: the answer when a search was stopped before any result.
move first_legal_move() {
    const int first = move_top;
    generate_moves_unscored();
    move found = NULL_MOVE;
    for (int i = first; i < move_top && found == NULL_MOVE; ++i) {
        if (makemove(move_stack[i].m)) {
            found = move_stack[i].m;
            takeback();
        }
    }
    move_top = first;
    return found;
}

// Reads a number word, saturated; false when it is none.
bool read_number(const char* word, int& value) {
    const char* p = word;
    return parse_int(p, value) && *p == '\0';
}

// The limits of "go" from its words; unknown words are passed over.
go_request read_go(char** words, int count) {
    go_request r;
    for (int i = 0; i < count; ++i) {
        const char* w = words[i];
        int* target = nullptr;
        if (std::strcmp(w, "wtime") == 0) target = &r.time_ms[LIGHT];
        else if (std::strcmp(w, "btime") == 0) target = &r.time_ms[DARK];
        else if (std::strcmp(w, "winc") == 0) target = &r.increment_ms[LIGHT];
        else if (std::strcmp(w, "binc") == 0) target = &r.increment_ms[DARK];
        else if (std::strcmp(w, "movestogo") == 0) target = &r.moves_to_go;
        else if (std::strcmp(w, "depth") == 0) target = &r.depth;
        else if (std::strcmp(w, "nodes") == 0) target = &r.nodes;
        else if (std::strcmp(w, "movetime") == 0) target = &r.move_time_ms;
        else if (std::strcmp(w, "infinite") == 0) r.infinite = true;
        else if (std::strcmp(w, "ponder") == 0) r.ponder = true;
        if (target != nullptr && i + 1 < count && read_number(words[i + 1], *target)) ++i;
    }
    // A clock can run below zero; it then has nothing left.
    for (int& t : r.time_ms)
        if (t < -1) t = 0;
    return r;
}

// The book's move for this game when it has one and it is legal here, else NULL_MOVE.
move legal_book_move() {
    const move m = book_pick_move();
    if (m == NO_BOOK_MOVE || !makemove(m)) return NULL_MOVE;
    takeback();
    return m;
}

// The playing search's limits from the request and its plan.
play::search_limits playing_search_limits() {
    play::search_limits l;
    l.depth = running_request.depth > 0 ? running_request.depth : 0;
    l.nodes = running_request.nodes > 0 ? static_cast<uint64_t>(running_request.nodes) : 0;
    l.until_stopped = running_plan.analysis;
    if (running_plan.analysis) return l;
    if (running_request.move_time_ms >= 0) {
        l.soft_ms = l.hard_ms = running_plan.hard_ms;
    } else if (running_request.time_ms[side] >= 0) {
        const play::time_budget b = play::plan_time(running_request.time_ms[side], running_request.increment_ms[side],
                                                    running_request.moves_to_go, move_overhead_ms);
        l.soft_ms = b.soft_ms;
        l.hard_ms = b.hard_ms;
    }
    return l;
}

// Runs the playing search on its table (the fixed search's table memory) and returns its move.
move search_with_playing_search() {
    if (!play_table.attached()) play_table.attach(hashtable, HASH_TABLE_BYTES);
    uci_listener listener;
    return play::run_search(play_worker, play_table, playing_search_limits(), listener).best;
}

// "go": plans, thinks (from the book when a game is played and the book applies), then answers.
void command_go(char** words, int count) {
    if (!game_history_has_room()) {
        send("info string the game history is full");
        send("bestmove 0000");
        return;
    }
    running_request = read_go(words, count);
    running_plan = plan_search(running_request, side, move_overhead_ms);
    stop_requested = ponderhit_received = false;
    clock_ms = 0;
    depth_limit = running_plan.depth;
    move_time_ms = running_plan.hard_ms;
    soft_stop_ms = running_plan.soft_ms;
    output_mode = OUTPUT_REPORT;
    iteration_report = report_iteration;
    search_poll = poll_during_search;
    const bool plays_a_game = !running_plan.analysis && running_request.depth == 0 && running_request.nodes == 0;
    const bool book_applies = own_book && VARIANTS[current_variant].has_book && plays_a_game;
    move best = NULL_MOVE;
    if (search_choice == search_kind::full) {
        best = book_applies ? legal_book_move() : NULL_MOVE;
        if (best == NULL_MOVE) best = search_with_playing_search();
    } else {
        if (book_applies)
            think();
        else
            think_by_search();
        best = pv[0][0];
    }
    search_poll = nullptr;
    soft_stop_ms = 0;
    if (best == NULL_MOVE) best = first_legal_move();
    if (running_plan.analysis) wait_for_stop();
    if (quit_requested) return;
    send("bestmove %s", best == NULL_MOVE ? "0000" : move_to_text(best));
}

// "position": set up, or say why not and keep the last good position.
void command_position(char** words, int count) {
    char why[REASON_SIZE];
    if (set_position_from_words(words, count, why, sizeof why) != nullptr) send("info string %s", why);
}

// A new game for both searches: the fixed search's tables reset, the playing search's table and
// statistics cleared. The two share the table's memory, each with its own entries.
void clear_both_searches_tables() {
    reset_tables();
    if (!play_table.attached()) play_table.attach(hashtable, HASH_TABLE_BYTES);
    play_table.clear();
    play::clear_worker(play_worker);
}

// Whether two option names are the same, letter case aside.
bool same_name(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Joins words[from..to) with single blanks into out.
void join_words(char** words, int from, int to, char* out, size_t size) {
    out[0] = '\0';
    size_t n = 0;
    for (int i = from; i < to; ++i) {
        const int written = std::snprintf(out + n, size - n, "%s%s", i > from ? " " : "", words[i]);
        if (written < 0 || n + static_cast<size_t>(written) >= size) return;
        n += static_cast<size_t>(written);
    }
}

// "setoption name <name> [value <value>]" for the options this mode announces.
void command_setoption(char** words, int count) {
    int name_at = -1, value_at = count;
    for (int i = 0; i < count; ++i) {
        if (name_at < 0 && std::strcmp(words[i], "name") == 0) name_at = i + 1;
        else if (name_at >= 0 && std::strcmp(words[i], "value") == 0) {
            value_at = i;
            break;
        }
    }
    if (name_at < 0) return;
    char name[REASON_SIZE], value[REASON_SIZE];
    join_words(words, name_at, value_at, name, sizeof name);
    join_words(words, value_at + 1, count, value, sizeof value);
    if (same_name(name, "UCI_Variant")) {
        for (int v = 0; v < VARIANT_COUNT; ++v) {
            if (!same_name(value, VARIANTS[v].name)) continue;
            current_variant = v;
            set_variant_start();
            return;
        }
        send("info string unknown variant %s", value);
    } else if (same_name(name, "OwnBook")) {
        own_book = same_name(value, "true");
    } else if (same_name(name, "Clear Hash")) {
        reset_tables();
    } else if (same_name(name, "Search")) {
        for (int k = 0; k < 2; ++k) {
            if (!same_name(value, SEARCH_NAMES[k])) continue;
            const search_kind chosen = static_cast<search_kind>(k);
            if (chosen != search_choice) clear_both_searches_tables();
            search_choice = chosen;
            return;
        }
        send("info string Search takes full or classic, not %s", value);
    } else if (same_name(name, "Move Overhead")) {
        int ms;
        if (read_number(value, ms) && ms >= 0 && ms <= MAX_MOVE_OVERHEAD_MS) move_overhead_ms = ms;
    } else {
        send("info string no such option: %s", name);
    }
}

// The identity, the options and "uciok".
void announce() {
    send("id name %s %s", PROGRAM_NAME, PROGRAM_VERSION);
    send("id author %s", PROGRAM_AUTHOR);
    std::fprintf(protocol_out, "option name UCI_Variant type combo default %s", VARIANTS[0].name);
    for (const variant_rule& v : VARIANTS) std::fprintf(protocol_out, " var %s", v.name);
    end_line();
    send("option name OwnBook type check default true");
    send("option name Clear Hash type button");
    send("option name Search type combo default full var full var classic");
    send("option name Move Overhead type spin default %d min 0 max %d", DEFAULT_MOVE_OVERHEAD_MS, MAX_MOVE_OVERHEAD_MS);
    send("uciok");
}

// "bench [depth]": the playing search's benchmark, its node count the search's signature; the start
// position of the variant afterwards.
void command_bench(char** words, int count) {
    int depth = play::BENCH_DEPTH;
    if (count > 0 && (!read_number(words[0], depth) || depth < 1 || depth > play::MAX_SEARCH_DEPTH - 1)) {
        send("info string bench takes a depth from 1 to %d", play::MAX_SEARCH_DEPTH - 1);
        return;
    }
    const play::bench_result r = play::run_bench(play_worker, depth);
    play::clear_worker(play_worker);
    set_variant_start();
    const unsigned long long nps = r.nodes * MS_PER_SECOND / static_cast<unsigned long long>(r.ms > 0 ? r.ms : 1);
    send("Positions: %d, depth %d", r.positions, depth);
    send("Time: %d ms", r.ms);
    send("Nodes searched: %llu", static_cast<unsigned long long>(r.nodes));
    send("Nodes/second: %llu", nps);
}

// What a command word does with the words after it.
struct uci_command {
    const char* word;
    void (*run)(char** words, int count);
};

// "stop" and "ponderhit" with no search running, "debug" and any unknown word do nothing.
constexpr uci_command COMMANDS[] = {
    {"uci", [](char**, int) { announce(); }},
    {"isready", [](char**, int) { send("readyok"); }},
    {"ucinewgame", [](char**, int) { clear_both_searches_tables(); }},
    {"position", command_position},
    {"go", command_go},
    {"setoption", command_setoption},
    {"bench", command_bench},
    {"quit", [](char**, int) { quit_requested = true; }},
};

// Runs one command line; false when the mode is to end.
bool run_command(char* text) {
    static char* words[UCI_MAX_WORDS];
    const int count = split_words(text, words, UCI_MAX_WORDS);
    if (count == 0) return true;
    for (const uci_command& c : COMMANDS) {
        if (std::strcmp(words[0], c.word) != 0) continue;
        c.run(words + 1, count - 1);
        break;
    }
    return !quit_requested;
}

}  // namespace

// The protocol loop: announce, then one command line after another.
void uci() {
    std::printf("\n");
    divert_console_output();
    set_variant_start();
    announce();
    while (next_line() && run_command(line)) {
    }
    restore_console_output();
}

// Book on, the default overhead, no search state and nothing pending.
void reset_uci_state() {
    own_book = true;
    move_overhead_ms = DEFAULT_MOVE_OVERHEAD_MS;
    search_choice = search_kind::full;
    stop_requested = quit_requested = ponderhit_received = false;
    pending_first = pending_count = 0;
    reset_uci_position_state();
}
