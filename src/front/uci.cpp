// UCI mode: commands read line by line, searches that poll the input for "stop", "isready" and
// "quit", and nothing but protocol lines on the output (the engine's console texts go nowhere).
#include "front/uci.h"

#include <strings.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

#include "classic/book.h"
#include "classic/hash.h"
#include "classic/ordering.h"
#include "classic/search.h"
#include "classic/search_lines.h"
#include "classic/think.h"
#include "classic/time_control.h"
#include "front/input.h"
#include "front/protocol_text.h"
#include "front/uci_position.h"
#include "front/uci_time.h"
#include "front/version.h"
#include "play/bench.h"
#include "play/search.h"
#include "play/time_use.h"
#include "rules/attacks.h"
#include "rules/chars.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/notation.h"
#include "rules/position.h"

namespace {

constexpr int UCI_MAX_WORDS = GAME_HISTORY_SIZE + 32;
// Lines that arrive during a search and are no search command wait here, in order, for its end.
constexpr size_t QUEUED_LINES_MAX = 1024;
constexpr int REASON_SIZE = 256;
constexpr int INFO_TEXT_SIZE = 512;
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
// The limits the running search was given.
search_limits running_limits{};
go_request running_request{};
bool stop_requested = false;
bool ponderhit_received = false;
// No line will be read any more: the input has ended, or "quit" came. Every search then stops at
// once, and the lines kept from before still run.
bool input_over = false;
// The last "position" was refused because its moves did not fit into the game record: the position
// on the board is not the interface's, so "go" has no move to give.
bool record_full = false;
// Whether the refusal of each side's book for its size was reported.
bool book_refusal_reported[2] = {false, false};

// The nodes of the running search in 64 bits: the counter of the search wraps at 32 bits, so the
// count goes on from each reading of it, and it is read at every time check, long before a wrap.
uint64_t searched_nodes = 0;
uint32_t nodes_seen = 0;

char line[LONG_LINE_SIZE];
// A line read while thinking (the search's poll and the wait for "stop").
char thinking_line[LONG_LINE_SIZE];
std::deque<std::string> queued_lines;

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

// An "info string" line; what it echoes of the input is made printable first.
__attribute__((format(printf, 1, 2))) void send_info_string(const char* format, ...) {
    char text[INFO_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char printable[INFO_TEXT_SIZE];
    copy_printable(text, printable, sizeof printable);
    send("info string %s", printable);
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

// Whether a line holds nothing but blanks.
bool is_blank_line(const char* text) {
    while (is_space(*text)) ++text;
    return *text == '\0';
}

// Keeps a line that arrived during a search for when it ends; beyond the bound it is dropped, and said so.
void keep_for_later(const char* text) {
    if (queued_lines.size() >= QUEUED_LINES_MAX) {
        send("info string busy: %zu lines are waiting, a line sent during the search is dropped", queued_lines.size());
        return;
    }
    queued_lines.emplace_back(text);
}

// The next command line: the lines kept during a search first, in order, then standard input;
// false when none is left.
bool next_line() {
    if (!queued_lines.empty()) {
        const std::string& first = queued_lines.front();
        std::memcpy(line, first.c_str(), first.size() + 1);
        queued_lines.pop_front();
        return true;
    }
    if (input_over) return false;
    if (read_whole_line(line)) return true;
    input_over = true;
    return false;
}

// The first word of a line, compared whole.
bool first_word_is(const char* text, const char* word) {
    while (is_space(*text)) ++text;
    const size_t n = std::strlen(word);
    return std::strncmp(text, word, n) == 0 && (text[n] == '\0' || is_space(text[n]));
}

// The score of a report as UCI writes it: centipawns, or mate in moves (negative when the side to
// move is mated).
void format_score(const search_report& r, char* out, size_t size) {
    if (r.mate_moves != 0)
        std::snprintf(out, size, "mate %d", r.mate_moves);
    else
        std::snprintf(out, size, "cp %d", r.score);
}

// The nodes searched so far in the running search, in 64 bits.
uint64_t count_nodes() {
    const auto now = static_cast<uint32_t>(nodes);
    searched_nodes += now - nodes_seen;
    nodes_seen = now;
    return searched_nodes;
}

// The fixed search's limits from a plan, as one value: its depth (none when it plays by time), node
// count and time budgets, of which `spent_ms` is gone already.
search_limits classic_search_limits(const search_plan& plan, int spent_ms) {
    search_limits l;
    if (plan.depth != PLAY_BY_TIME_DEPTH) l.depth = plan.depth;
    if (plan.nodes) l.nodes = static_cast<uint64_t>(*plan.nodes);
    l.until_stopped = plan.analysis;
    l.hard_ms = plan.hard_ms > spent_ms ? plan.hard_ms - spent_ms : 1;
    l.soft_ms = plan.soft_ms == 0 ? 0 : (plan.soft_ms > spent_ms ? plan.soft_ms - spent_ms : 1);
    return l;
}

// The fixed search's settings from its limits.
void apply_classic_limits(const search_limits& l) {
    clock_ms = 0;
    depth_limit = l.depth != 0 ? l.depth : PLAY_BY_TIME_DEPTH;
    move_time_ms = l.hard_ms;
    soft_stop_ms = l.soft_ms;
}

search_limits playing_search_limits(const go_request& request, const search_plan& plan, int spent_ms);

// After "ponderhit" the search runs on under the time it would have had, counted from now.
void start_timing_after_ponder() {
    go_request timed = running_request;
    timed.ponder = false;
    const search_plan plan = plan_search(timed, side, move_overhead_ms);
    if (plan.analysis) return;
    if (search_choice == search_kind::full) {
        search_limits& l = play_worker.limits;
        const search_limits timed_limits = playing_search_limits(timed, plan, 0);
        const int now = ms_since(play_worker.start_ms);
        l.until_stopped = false;
        l.soft_ms = timed_limits.soft_ms > 0 ? now + timed_limits.soft_ms : 0;
        l.hard_ms = timed_limits.hard_ms > 0 ? now + timed_limits.hard_ms : 0;
        return;
    }
    const int now = elapsed_ms();
    depth_limit = plan.depth;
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
        input_over = true;
        return true;
    } else if (first_word_is(text, "ponderhit")) {
        ponderhit_received = true;
        if (running_request.ponder) start_timing_after_ponder();
    } else if (!is_blank_line(text)) {
        keep_for_later(text);
    }
    return false;
}

// Serves every whole line that is there; true when one of them, or the end of input (or "quit"),
// ends the search. A line not yet finished is left for later.
bool input_ends_search() {
    if (input_over) return true;
    for (;;) {
        switch (take_waiting_line(thinking_line)) {
            case waiting_line::not_yet:
                return false;
            case waiting_line::ended:
                input_over = true;
                return true;
            case waiting_line::taken:
                if (serve_line_while_thinking(thinking_line)) return true;
                break;
        }
    }
}

// The fixed search's finished iterations as info lines, and its poll at every time check: the node
// limit, then the input.
class classic_uci_lines : public search_listener {
public:
    void iteration(const search_report& r) override {
        const unsigned long long counted = count_nodes();
        const unsigned long long nps =
            counted * MS_PER_SECOND / static_cast<unsigned long long>(r.time_ms > 0 ? r.time_ms : 1);
        char score[32];
        format_score(r, score, sizeof score);
        std::fprintf(protocol_out, "info depth %d score %s time %d nodes %llu nps %llu pv", r.depth, score, r.time_ms,
                     counted, nps);
        for (int i = 0; i < r.pv_length; ++i) std::fprintf(protocol_out, " %s", move_to_text(r.pv[i]));
        end_line();
    }
    bool poll() override {
        const uint64_t searched = count_nodes();
        if (running_limits.nodes != 0 && searched >= running_limits.nodes) return true;
        return input_ends_search();
    }
};

// The playing search's reports as info lines, and its poll of the input.
class uci_listener : public search_listener {
public:
    // One info line per finished iteration or aspiration failure.
    void iteration(const search_report& r) override {
        const unsigned long long nps =
            r.nodes * MS_PER_SECOND / static_cast<unsigned long long>(r.time_ms > 0 ? r.time_ms : 1);
        char score[32];
        format_score(r, score, sizeof score);
        const char* kind = r.kind == score_bound::lower ? " lowerbound" : r.kind == score_bound::upper ? " upperbound" : "";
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
    while (!stop_requested && !input_over && !(running_request.ponder && ponderhit_received)) {
        if (!read_whole_line(thinking_line)) {
            input_over = true;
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

// Whether m, a generated move, is legal here: made and taken back at once.
bool is_legal_here(move m) {
    if (!makemove(m)) return false;
    takeback();
    return true;
}

// Reads a number word, saturated; false when it is none.
bool read_number(const char* word, int& value) {
    const char* p = word;
    return parse_int(p, value) && *p == '\0';
}

// The same in 64 bits.
bool read_number(const char* word, long long& value) {
    const char* p = word;
    return parse_int64(p, value) && *p == '\0';
}

// Whether two words are the same, letter case aside.
bool same_name(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The number after words[i] when there is one (it is then taken, i moves on), else 0: a limit named
// without a number still counts as named.
template <typename T>
T number_after(char** words, int count, int& i) {
    T value = 0;
    if (i + 1 < count && read_number(words[i + 1], value)) {
        ++i;
        return value;
    }
    return 0;
}

// The field of a "go" word that takes a 32-bit number, or nullptr.
std::optional<int>* int_field_of(go_request& r, const char* w) {
    struct field {
        const char* word;
        std::optional<int> go_request::*member;
    };
    static constexpr field FIELDS[] = {
        {"movestogo", &go_request::moves_to_go},
        {"depth", &go_request::depth},
        {"mate", &go_request::mate},
        {"movetime", &go_request::move_time_ms},
    };
    static constexpr const char* SIDE_WORDS[2][2] = {{"wtime", "btime"}, {"winc", "binc"}};
    for (int c = LIGHT; c <= DARK; ++c) {
        if (same_name(w, SIDE_WORDS[0][c])) return &r.time_ms[c];
        if (same_name(w, SIDE_WORDS[1][c])) return &r.increment_ms[c];
    }
    for (const field& f : FIELDS)
        if (same_name(w, f.word)) return &(r.*f.member);
    return nullptr;
}

// The limits of "go" from its words, in any letter case; unknown words are passed over.
go_request read_go(char** words, int count) {
    go_request r;
    for (int i = 0; i < count; ++i) {
        const char* w = words[i];
        if (std::optional<int>* field = int_field_of(r, w))
            *field = number_after<int>(words, count, i);
        else if (same_name(w, "nodes"))
            r.nodes = number_after<long long>(words, count, i);
        else if (same_name(w, "infinite"))
            r.infinite = true;
        else if (same_name(w, "ponder"))
            r.ponder = true;
    }
    return r;
}

// Whether the book may give this "go" its move: the option on, a variant with books, a game played by time.
bool book_may_answer() {
    const bool plays_a_game = !running_plan.analysis && !running_request.depth && !running_request.nodes &&
                              !running_request.mate;
    return own_book && VARIANTS[current_variant].has_book && plays_a_game;
}

// Reads the book of side c into memory if that was not done yet; a book too large is reported once.
void hold_book_of(int c) {
    if (hold_book(c) != held_book::too_large || book_refusal_reported[c]) return;
    book_refusal_reported[c] = true;
    send_info_string("book %s is larger than %lld bytes and is not used", book_file_name(c), BOOK_MEMORY_LIMIT_BYTES);
}

// The book's move for this game when it has a legal one, else NULL_MOVE.
move book_move() {
    hold_book_of(side);
    const move m = book_pick_held_move();
    return m != NO_BOOK_MOVE && is_legal_here(m) ? m : NULL_MOVE;
}

// The playing search's limits from a request and its plan, of which `spent_ms` is used already: its
// own time budgets from the clock, the plan's hard limit for a fixed move time.
search_limits playing_search_limits(const go_request& request, const search_plan& plan, int spent_ms) {
    search_limits l;
    if (request.depth || request.mate || plan.depth == SHORTEST_SEARCH_DEPTH) l.depth = plan.depth;
    if (request.mate) l.mate = *request.mate;
    if (plan.nodes) l.nodes = static_cast<uint64_t>(*plan.nodes);
    l.until_stopped = plan.analysis;
    if (plan.analysis || plan.hard_ms >= UNLIMITED_MOVE_TIME_MS) return l;
    play::time_budget b{plan.hard_ms, plan.hard_ms};
    if (!request.move_time_ms && plan.depth != SHORTEST_SEARCH_DEPTH) {
        const int increment = request.increment_ms[side].value_or(0);
        const int clock = request.time_ms[side].value_or(increment);
        b = play::plan_time(clock, increment, request.moves_to_go.value_or(0), move_overhead_ms);
    }
    l.soft_ms = std::max(1, b.soft_ms - spent_ms);
    l.hard_ms = std::max(1, b.hard_ms - spent_ms);
    return l;
}

// The playing search's table over the fixed search's table memory, attached once.
void attach_play_table() {
    if (!play_table.attached()) play_table.attach(hashtable, HASH_TABLE_BYTES);
}

// Runs the playing search under the running limits; its move (NULL_MOVE when it has none).
move search_with_playing_search() {
    attach_play_table();
    uci_listener listener;
    return play::run_search(play_worker, play_table, running_limits, listener).best;
}

// Searches under the running plan, of which `spent_ms` is used already: the limits of the chosen
// search as one value, then the search; the best move, or the first legal one when the search was
// stopped before it found any.
move search_for_move(int spent_ms) {
    if (search_choice == search_kind::full) {
        running_limits = playing_search_limits(running_request, running_plan, spent_ms);
        const move best = search_with_playing_search();
        return best != NULL_MOVE ? best : first_legal_move();
    }
    running_limits = classic_search_limits(running_plan, spent_ms);
    apply_classic_limits(running_limits);
    classic_uci_lines lines;
    search_output = &lines;
    searched_nodes = 0;
    nodes_seen = 0;
    think_by_search();
    search_output = nullptr;
    soft_stop_ms = 0;
    return pv[0][0] != NULL_MOVE ? pv[0][0] : first_legal_move();
}

// Sends the best move; in analysis only once "stop" (or "ponderhit") has come, or the input has ended.
void answer_go(move best) {
    if (running_plan.analysis) wait_for_stop();
    send("bestmove %s", best == NULL_MOVE ? "0000" : move_to_text(best));
}

// "go": plans, takes the book's move or searches, then answers with exactly one best move.
void command_go(char** words, int count) {
    const int received_ms = get_ms();
    running_request = read_go(words, count);
    running_plan = plan_search(running_request, side, move_overhead_ms);
    stop_requested = ponderhit_received = false;
    if (record_full) {
        send("info string the last position did not fit into the game history");
        answer_go(NULL_MOVE);
        return;
    }
    if (!game_history_has_room()) {
        send("info string the game history is full");
        answer_go(NULL_MOVE);
        return;
    }
    if (first_legal_move() == NULL_MOVE) {
        send("info depth 0 score %s", side_in_check(side) ? "mate 0" : "cp 0");
        answer_go(NULL_MOVE);
        return;
    }
    move best = book_may_answer() ? book_move() : NULL_MOVE;
    // The time of the move runs from the arrival of "go": the book's look-up is part of it.
    if (best == NULL_MOVE) best = search_for_move(get_ms() - received_ms);
    answer_go(best);
}

// "position": set up, or say why not and keep the last good position.
void command_position(char** words, int count) {
    char why[REASON_SIZE];
    const position_outcome outcome = set_position_from_words(words, count, why, sizeof why);
    if (outcome != position_outcome::set_up) send_info_string("%s", why);
    if (outcome != position_outcome::refused) record_full = outcome == position_outcome::record_full;
}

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

// A new game for both searches: the fixed search's tables reset, the playing search's table and
// statistics cleared. The two share the table's memory, each with its own entries.
void clear_both_searches_tables() {
    reset_tables();
    attach_play_table();
    play_table.clear();
    play::clear_worker(play_worker);
}

// "Search": full or classic; a change clears the table, whose entries the other search cannot read.
void set_search(const char* value) {
    for (int k = 0; k < 2; ++k) {
        if (!same_name(value, SEARCH_NAMES[k])) continue;
        const search_kind chosen = static_cast<search_kind>(k);
        if (chosen != search_choice) clear_both_searches_tables();
        search_choice = chosen;
        return;
    }
    send_info_string("Search takes full or classic, not %s", value);
}

// "OwnBook": true or false in any letter case; anything else is refused.
void set_own_book(const char* value) {
    if (same_name(value, "true"))
        own_book = true;
    else if (same_name(value, "false"))
        own_book = false;
    else
        send_info_string("OwnBook takes true or false, not %s", value);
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
            record_full = false;
            return;
        }
        send_info_string("unknown variant %s", value);
    } else if (same_name(name, "OwnBook")) {
        set_own_book(value);
    } else if (same_name(name, "Clear Hash")) {
        clear_both_searches_tables();
    } else if (same_name(name, "Search")) {
        set_search(value);
    } else if (same_name(name, "Move Overhead")) {
        int ms;
        if (read_number(value, ms) && ms >= 0 && ms <= MAX_MOVE_OVERHEAD_MS) move_overhead_ms = ms;
    } else {
        send_info_string("no such option: %s", name);
    }
}

// "isready": the books are read now, before any clock runs, when they will be used.
void command_isready() {
    if (own_book && VARIANTS[current_variant].has_book) {
        hold_book_of(LIGHT);
        hold_book_of(DARK);
    }
    send("readyok");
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
    record_full = false;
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
    {"isready", [](char**, int) { command_isready(); }},
    {"ucinewgame", [](char**, int) { clear_both_searches_tables(); }},
    {"position", command_position},
    {"go", command_go},
    {"setoption", command_setoption},
    {"bench", command_bench},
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

// The protocol loop: the tables brought into memory, announce, then one command line after another
// until "quit" or the end of input, and the lines kept from before them.
void uci() {
    std::printf("\n");
    divert_console_output();
    touch_hash_tables();
    set_variant_start();
    announce();
    while (next_line()) run_command(line);
    restore_console_output();
}

// Book on, the default overhead, no search state and nothing pending.
void reset_uci_state() {
    own_book = true;
    move_overhead_ms = DEFAULT_MOVE_OVERHEAD_MS;
    search_choice = search_kind::full;
    stop_requested = ponderhit_received = input_over = record_full = false;
    book_refusal_reported[LIGHT] = book_refusal_reported[DARK] = false;
    queued_lines.clear();
    reset_uci_position_state();
}
