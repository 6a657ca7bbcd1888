// UCI mode: commands read line by line, searches that poll the input for "stop", "isready" and
// "quit", and nothing but protocol lines on the output (the engine's console texts go nowhere).
#include "front/uci.h"

#include <strings.h>
#include <sys/types.h>

#include <algorithm>
#include <array>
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
#include "front/uci_inspect.h"
#include "front/uci_options.h"
#include "front/uci_position.h"
#include "front/uci_time.h"
#include "front/version.h"
#include "play/bench.h"
#include "play/evaluation.h"
#include "play/line_moves.h"
#include "play/mate_search.h"
#include "play/network_store.h"
#include "play/search.h"
#include "play/skill.h"
#include "play/time_use.h"
#include "rules/attacks.h"
#include "rules/chars.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/notation.h"
#include "rules/position.h"
#include "rules/table_memory.h"

namespace {

constexpr int UCI_MAX_WORDS = GAME_HISTORY_SIZE + 32;
// Lines that arrive during a search and are no search command wait here, in order, for its end.
constexpr size_t QUEUED_LINES_MAX = 1024;
constexpr int REASON_SIZE = 256;
constexpr int INFO_TEXT_SIZE = 512;
constexpr int DEFAULT_MOVE_OVERHEAD_MS = 30;
constexpr int MAX_MOVE_OVERHEAD_MS = 5000;
constexpr int MIB_SHIFT = 20;
// The table's size as the process starts (128 MiB; the fuzzing build's smaller tables make less).
constexpr int DEFAULT_HASH_MIB = static_cast<int>(HASH_TABLE_BYTES >> MIB_SHIFT);
constexpr int MIN_HASH_MIB = 1;
// The largest table a 32-bit index reaches (the fuzzing build keeps its tables small).
#ifndef KELDRA_MAX_HASH_MIB
#define KELDRA_MAX_HASH_MIB 65536
#endif
constexpr int MAX_HASH_MIB = KELDRA_MAX_HASH_MIB;
static_assert((size_t{MIN_HASH_MIB} << MIB_SHIFT) >= (sizeof(hash_entry) << MIN_HASH_BITS) &&
                  (size_t{MAX_HASH_MIB} << MIB_SHIFT) <= (sizeof(hash_entry) << MAX_HASH_BITS),
              "every Hash size is a table the fixed search can index");
// A table may take at most half of the machine's physical memory: the rest is the system's and the
// interface's, and a larger table would only push the engine into swap.
constexpr size_t HASH_MEMORY_SHARE_DIVISOR = 2;
constexpr int MAX_MULTIPV = 64;
constexpr int BOOK_RANDOM_BITS = 15;

// Which search answers "go": the playing search, or the fixed one of the console and xboard modes.
enum class search_kind { full, classic };
constexpr const char* SEARCH_NAMES[] = {"full", "classic"};
constexpr auto VARIANT_NAMES = [] {
    std::array<const char*, VARIANT_COUNT> names{};
    for (int v = 0; v < VARIANT_COUNT; ++v) names[v] = VARIANTS[v].name;
    return names;
}();

// The options' values (the table OPTIONS says what each is).
int hash_mib = DEFAULT_HASH_MIB;
int multipv_lines = 1;
int ponder_option = 0;
int own_book = 1;
int skill_level = play::FULL_STRENGTH_LEVEL;
int limit_strength = 0;
int uci_elo = play::WEAKEST_ELO;
int analyse_mode = 0;
int search_index = static_cast<int>(search_kind::full);
int move_overhead_ms = DEFAULT_MOVE_OVERHEAD_MS;
int use_network = 1;
std::string eval_file = play::DEFAULT_NETWORK_NAME;

// The "Hash" value the table in memory was made for, and the search whose entries it holds.
int table_made_for_mib = DEFAULT_HASH_MIB;
search_kind table_holds = search_kind::full;

// The playing search's state and its table, laid over the table memory both searches share.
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
// The root moves "searchmoves" named (only the legal ones), for either search.
move go_search_moves[MAX_SEARCH_MOVES];
int go_search_move_count = 0;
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

// The search "go" runs now.
search_kind chosen_search() { return static_cast<search_kind>(search_index); }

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
    if (chosen_search() == search_kind::full) {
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
        std::fprintf(protocol_out, "info depth %d score %s time %d nodes %llu nps %llu hashfull %d pv", r.depth, score,
                     r.time_ms, counted, nps, hashfull_since_sample());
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
    // One info line per finished iteration or aspiration failure, of the lines "MultiPV" asks for
    // (a weakened level searches more, to choose from).
    void iteration(const search_report& r) override {
        if (r.multipv > multipv_lines) return;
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

// The generated move that `text` names here, or NULL_MOVE.
move move_named(const char* text) {
    const int index = parse_coord_move(text);
    return index >= 0 ? move_stack[index].m : NULL_MOVE;
}

// The moves after "searchmoves" at words[i]: every following word that names a move here (the legal
// ones kept, each once); i is left on the last of them.
void read_search_moves(char** words, int count, int& i) {
    go_search_move_count = 0;
    for (; i + 1 < count; ++i) {
        const move m = move_named(words[i + 1]);
        if (m == NULL_MOVE) return;
        const move* const listed_end = go_search_moves + go_search_move_count;
        const bool listed = std::find(static_cast<const move*>(go_search_moves), listed_end, m) != listed_end;
        if (is_legal_here(m) && !listed && go_search_move_count < MAX_SEARCH_MOVES)
            go_search_moves[go_search_move_count++] = m;
    }
}

// The limits of "go" from its words, in any letter case, and the moves of "searchmoves"; unknown
// words are passed over.
go_request read_go(char** words, int count) {
    go_request r;
    go_search_move_count = 0;
    bool moves_listed = false;
    for (int i = 0; i < count; ++i) {
        const char* w = words[i];
        if (std::optional<int>* field = int_field_of(r, w)) {
            *field = number_after<int>(words, count, i);
        } else if (same_name(w, "nodes")) {
            r.nodes = number_after<long long>(words, count, i);
        } else if (same_name(w, "infinite")) {
            r.infinite = true;
        } else if (same_name(w, "ponder")) {
            r.ponder = true;
        } else if (same_name(w, "searchmoves")) {
            moves_listed = true;
            read_search_moves(words, count, i);
        }
    }
    if (moves_listed && go_search_move_count == 0)
        send("info string searchmoves names no legal move here: every move is searched");
    return r;
}

// Whether the book may give this "go" its move: the option on, a variant with books, a game played by time.
bool book_may_answer() {
    const bool plays_a_game = !running_plan.analysis && !running_request.depth && !running_request.nodes &&
                              !running_request.mate && go_search_move_count == 0;
    return own_book && !analyse_mode && VARIANTS[current_variant].has_book && plays_a_game;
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

// The playing search's table over the table's memory, as it is now.
void attach_play_table() { play_table.attach(transposition_memory.data(), transposition_memory.bytes()); }

// The table "Hash" asks for, made and its pages touched at "isready" and "go", before any clock
// runs (with the network and its accumulators): the largest power of two of entries that fits. A size beyond the machine's share, or memory
// the system refuses, keeps the table there is, which "Hash" then says again.
void prepare_table() {
    play::prepare_line(play_worker);
    if (hash_mib == table_made_for_mib) return;
    const size_t asked = size_t{static_cast<unsigned>(hash_mib)} << MIB_SHIFT;
    int bits = MIN_HASH_BITS;
    while (bits < MAX_HASH_BITS && (sizeof(hash_entry) << (bits + 1)) <= asked) ++bits;
    const size_t limit = physical_memory_bytes() / HASH_MEMORY_SHARE_DIVISOR;
    const int kept = table_made_for_mib;
    if (limit != 0 && asked > limit) {
        send_info_string("Hash %d MiB is more than half of this machine's memory (%zu MiB): the table stays at %d MiB",
                         hash_mib, limit >> MIB_SHIFT, kept);
    } else if (!resize_hash_table(bits)) {
        send_info_string("no memory for a table of %d MiB: the table stays at %d MiB", hash_mib, kept);
    } else {
        touch_hash_tables();
        attach_play_table();
        table_made_for_mib = hash_mib;
        return;
    }
    hash_mib = kept;
}

// A number in [0, 1) from the book's random source, which a test harness may replace.
double uniform_random() {
    const int high = book_random() & BOOK_RANDOM_MAX;
    const int low = book_random() & BOOK_RANDOM_MAX;
    return static_cast<double>((high << BOOK_RANDOM_BITS) | low) / static_cast<double>(1 << (2 * BOOK_RANDOM_BITS));
}

// The strength "go" plays at: full in analysis mode and for a mate search, else the level that
// UCI_Elo asks for under UCI_LimitStrength, else the Skill Level.
double playing_level() {
    if (analyse_mode || running_request.mate || chosen_search() == search_kind::classic) return play::FULL_STRENGTH_LEVEL;
    if (limit_strength) return play::level_for_elo(uci_elo);
    return skill_level;
}

// Whether m is a legal move here (a table's move may be another position's that shares its key check).
bool is_move_here(move m) {
    const int first = move_top;
    generate_moves_unscored();
    const bool found = std::find_if(move_stack + first, move_stack + move_top,
                                    [m](const move_entry& e) { return e.m == m; }) != move_stack + move_top;
    move_top = first;
    return found && is_legal_here(m);
}

// The reply the playing search expects to `best`: the second move of its line, else the table's
// move for the position after it.
move expected_reply(move best) {
    for (int i = 0; i < play_worker.root_count; ++i) {
        const play::root_move& rm = play_worker.root_moves[i];
        if (rm.m == best && rm.pv_length > 1) return rm.pv[1];
    }
    makemove(best);
    const play::table_hit hit = play_table.probe(dynhash, 1);
    const move reply = hit.found && hit.best != NULL_MOVE && is_move_here(hit.best) ? hit.best : NULL_MOVE;
    takeback();
    return reply;
}

// A move and the reply expected to it.
struct answer {
    move best;
    move ponder;
};

// The running limits less what `spent_ms` of them is gone.
void take_time_from_limits(int spent_ms) {
    if (running_limits.hard_ms > 0) running_limits.hard_ms = std::max(1, running_limits.hard_ms - spent_ms);
    if (running_limits.soft_ms > 0) running_limits.soft_ms = std::max(1, running_limits.soft_ms - spent_ms);
}

// "go mate N": the playing search to 2N - 1 plies, which ends at a mate in N moves or fewer; when it
// finds none, the full-width mate search in the time left, and without a mate the playing search's move.
answer search_for_mate(uci_listener& listener) {
    const int started = get_ms();
    const play::search_result searched = play::run_search(play_worker, play_table, running_limits, listener);
    const answer played{searched.best, searched.best != NULL_MOVE ? expected_reply(searched.best) : NULL_MOVE};
    const bool mated = searched.score >= play::SCORE_MATE_BOUND && play::mate_in_moves(searched.score) <= running_limits.mate;
    if (mated || searched.best == NULL_MOVE || stop_requested || input_over) return played;
    take_time_from_limits(ms_since(started));
    const play::mate_search_result mate = play::find_mate(running_limits.mate, running_limits, listener);
    if (!mate.found) return played;
    return {mate.line[0], mate.line_length > 1 ? mate.line[1] : NULL_MOVE};
}

// Runs the playing search under the running limits, at the level asked for: below full strength with
// its node budget and lines, and the move drawn among them.
answer search_with_playing_search() {
    uci_listener listener;
    if (running_request.mate) return search_for_mate(listener);
    const double level = playing_level();
    const bool weakened = play::is_weakened(level);
    const play::skill_plan plan = weakened ? play::plan_for_level(level) : play::skill_plan{};
    if (weakened) {
        running_limits.soft_nodes = plan.node_budget;
        running_limits.multipv = std::max(running_limits.multipv, plan.lines);
    }
    const play::search_result result = play::run_search(play_worker, play_table, running_limits, listener);
    if (result.best == NULL_MOVE) return {NULL_MOVE, NULL_MOVE};
    const move best = weakened ? play::choose_weakened_move(play_worker, plan, uniform_random()) : result.best;
    return {best, expected_reply(best)};
}

// The fixed search's answer under the running limits: its line's first two moves.
answer search_with_classic_search() {
    apply_classic_limits(running_limits);
    classic_uci_lines lines;
    search_output = &lines;
    root_only = go_search_moves;
    root_only_count = go_search_move_count;
    searched_nodes = 0;
    nodes_seen = 0;
    sample_hash_for_hashfull();
    think_by_search();
    search_output = nullptr;
    root_only_count = 0;
    soft_stop_ms = 0;
    return {pv[0][0], pv_length[0] > 1 ? pv[0][1] : NULL_MOVE};
}

// Searches under the running plan, of which `spent_ms` is used already: the limits of the chosen
// search as one value, then the search; the best move, or the first legal one when the search was
// stopped before it found any.
answer search_for_move(int spent_ms) {
    answer found{};
    if (chosen_search() == search_kind::full) {
        running_limits = playing_search_limits(running_request, running_plan, spent_ms);
        running_limits.multipv = multipv_lines;
        running_limits.search_move_count = go_search_move_count;
        std::copy(go_search_moves, go_search_moves + go_search_move_count, running_limits.search_moves);
        found = search_with_playing_search();
    } else {
        running_limits = classic_search_limits(running_plan, spent_ms);
        found = search_with_classic_search();
    }
    if (found.best == NULL_MOVE) return {first_legal_move(), NULL_MOVE};
    return found;
}

// Sends the best move, and with "Ponder" on the reply expected to it; in analysis only once "stop"
// (or "ponderhit") has come, or the input has ended.
void answer_go(answer a) {
    if (running_plan.analysis) wait_for_stop();
    if (a.best == NULL_MOVE) {
        send("bestmove 0000");
    } else if (ponder_option && a.ponder != NULL_MOVE) {
        char best[8];
        std::snprintf(best, sizeof best, "%s", move_to_text(a.best));
        send("bestmove %s ponder %s", best, move_to_text(a.ponder));
    } else {
        send("bestmove %s", move_to_text(a.best));
    }
}

// "go": plans, takes the book's move or searches, then answers with exactly one best move.
void command_go(char** words, int count) {
    const int received_ms = get_ms();
    running_request = read_go(words, count);
    running_plan = plan_search(running_request, side, move_overhead_ms);
    stop_requested = ponderhit_received = false;
    if (record_full) {
        send("info string the last position did not fit into the game history");
        answer_go({NULL_MOVE, NULL_MOVE});
        return;
    }
    if (!game_history_has_room()) {
        send("info string the game history is full");
        answer_go({NULL_MOVE, NULL_MOVE});
        return;
    }
    if (first_legal_move() == NULL_MOVE) {
        send("info depth 0 score %s", side_in_check(side) ? "mate 0" : "cp 0");
        answer_go({NULL_MOVE, NULL_MOVE});
        return;
    }
    // The time of the move runs from the arrival of "go": a new table and the book's look-up are
    // part of it.
    prepare_table();
    const move from_book = book_may_answer() ? book_move() : NULL_MOVE;
    if (from_book != NULL_MOVE) {
        send("info string book move %s", move_to_text(from_book));
        answer_go({from_book, NULL_MOVE});
        return;
    }
    answer_go(search_for_move(ms_since(received_ms)));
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
    play_table.clear();
    play::clear_worker(play_worker);
}

// Says what Search classic does not do of what the options ask for: more lines, a weaker level.
void tell_what_classic_ignores() {
    if (chosen_search() != search_kind::classic) return;
    if (multipv_lines > 1) send_info_string("MultiPV works with Search full only: Search classic gives one line");
    if (skill_level < play::FULL_STRENGTH_LEVEL || limit_strength)
        send_info_string("Skill Level and UCI_LimitStrength work with Search full only: Search classic plays at full strength");
}

// "UCI_Variant": the variant's start position, which is also the last good one.
void variant_changed() {
    set_variant_start();
    record_full = false;
}

// "Search": a change clears the table, whose entries the other search cannot read.
void search_changed() {
    if (chosen_search() != table_holds) clear_both_searches_tables();
    table_holds = chosen_search();
    tell_what_classic_ignores();
}

// "Use NNUE": the playing search evaluates with the network, or with the hand-made evaluation.
void network_choice_changed() {
    play_worker.evaluation = use_network ? play::evaluation_kind::network : play::evaluation_kind::learned;
}

// "EvalFile": the named network file, or the built-in network for "<default>" or nothing; a file
// refused leaves the network in use.
void eval_file_changed() {
    const bool built_in = eval_file.empty() || eval_file == play::DEFAULT_NETWORK_NAME;
    const char* reason = built_in ? play::use_default_network() : play::use_network_file(eval_file);
    if (reason != nullptr)
        send_info_string("EvalFile %s refused: %s; the network in use stays %s", eval_file.c_str(), reason,
                         play::network_origin().c_str());
}

// The built-in network in use again, and the worker evaluating as "Use NNUE" says.
void restore_network_options() {
    play::use_default_network();
    network_choice_changed();
}

// The options, in the order the handshake announces them.
constexpr uci_option OPTIONS[] = {
    {"UCI_Variant", option_type::combo, &current_variant, 0, 0, 0, VARIANT_NAMES, variant_changed,
     "the variant: its start position (`position startpos`) and books"},
    {"Hash", option_type::spin, &hash_mib, DEFAULT_HASH_MIB, MIN_HASH_MIB, MAX_HASH_MIB, {}, nullptr,
     "MiB of the transposition table: the largest power of two of entries that fits, made at the next "
     "`isready` or `go`; more than half of the machine's memory is refused"},
    {"Clear Hash", option_type::button, nullptr, 0, 0, 0, {}, clear_both_searches_tables,
     "empties the table and the search statistics"},
    {"MultiPV", option_type::spin, &multipv_lines, 1, 1, MAX_MULTIPV, {}, tell_what_classic_ignores,
     "the best lines shown at each depth (`Search full`); `bestmove` is the first"},
    {"Ponder", option_type::check, &ponder_option, 0, 0, 0, {}, nullptr,
     "`bestmove` names the reply it expects (`ponder`), for `go ponder` and `ponderhit`"},
    {"OwnBook", option_type::check, &own_book, 1, 0, 0, {}, nullptr,
     "the opening books (gothic) in timed games"},
    {"Skill Level", option_type::spin, &skill_level, play::FULL_STRENGTH_LEVEL, play::MIN_SKILL_LEVEL,
     play::FULL_STRENGTH_LEVEL, {}, tell_what_classic_ignores,
     "strength for play against people, 20 is full strength (`Search full`)"},
    {"UCI_LimitStrength", option_type::check, &limit_strength, 0, 0, 0, {}, tell_what_classic_ignores,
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

// "setoption name <name> [value <value>]": the value checked against the option's row; a value it
// does not take is refused aloud and the old one kept.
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
    const uci_option* o = find_option(OPTIONS, name);
    if (o == nullptr) {
        send_info_string("no such option: %s", name);
        return;
    }
    int v = 0;
    if (o->value != nullptr && !read_option_value(*o, value, v)) {
        char accepted[REASON_SIZE], kept[REASON_SIZE];
        format_accepted_values(*o, accepted, sizeof accepted);
        format_value(*o, *o->value, kept, sizeof kept);
        send_info_string("%s takes %s, not %s; it stays %s", o->name, accepted, value[0] != '\0' ? value : "nothing", kept);
        return;
    }
    if (o->value != nullptr) *o->value = v;
    if (o->text != nullptr) *o->text = value;
    if (o->changed != nullptr) o->changed();
}

// "isready": the table made as "Hash" asks and the books read now, before any clock runs.
void command_isready() {
    prepare_table();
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
    char text[INFO_TEXT_SIZE];
    for (const uci_option& o : OPTIONS) {
        format_option_line(o, text, sizeof text);
        send("%s", text);
    }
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
    char accepted[REASON_SIZE], default_value[REASON_SIZE];
    for (const uci_option& o : OPTIONS) {
        format_accepted_values(o, accepted, sizeof accepted);
        format_value(o, o.default_value, default_value, sizeof default_value);
        if (o.type == option_type::button)
            send("  %s | button | | %s", o.name, o.help);
        else
            send("  %s | %s | %s | %s", o.name, accepted, default_value, o.help);
    }
}

// "d": the board and its FEN.
void command_display(char**, int) { print_board_and_fen(protocol_out); std::fflush(protocol_out); }

// "eval": both static scores.
void command_eval(char**, int) {
    print_evaluation(protocol_out, play::evaluation_description(play_worker).c_str());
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
    send("Evaluation: %s", play::evaluation_description(play_worker).c_str());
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

// The protocol loop: the tables brought into memory and emptied, announce, then one command line after another
// until "quit" or the end of input, and the lines kept from before them.
void uci() {
    std::printf("\n");
    divert_console_output();
    touch_hash_tables();
    attach_play_table();
    // The console may have left entries of the fixed search in the memory both searches share.
    clear_both_searches_tables();
    set_variant_start();
    announce();
    while (next_line()) run_command(line);
    restore_console_output();
}

// Every option at its default, no search state and nothing pending; the table in memory stays as it is
// (the next "isready" or "go" makes the default one if it differs).
void reset_uci_state() {
    reset_options(OPTIONS);
    restore_network_options();
    table_holds = search_kind::full;
    go_search_move_count = 0;
    stop_requested = ponderhit_received = input_over = record_full = false;
    book_refusal_reported[LIGHT] = book_refusal_reported[DARK] = false;
    queued_lines.clear();
    reset_uci_position_state();
}
