// In-process engine sessions for fuzzing: fresh state, input from memory, output discarded,
// a fast simulated clock and a repeatable book choice.
#include "session_harness.h"

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "classic/book.h"
#include "classic/time_control.h"
#include "front/console.h"
#include "front/engine_state.h"
#include "front/input.h"
#include "rules/chars.h"

namespace {

constexpr int MAX_PERFT_DEPTH = 3;
constexpr long long MAX_FIXED_DEPTH = 1000;
// Seconds per move up to which the simulated clock ends a search: a longer time saturates near the
// 32-bit limit of the millisecond arithmetic, which the clock's big steps would wrap past.
constexpr long long MAX_FIXED_SECONDS = 1000000;
// Pieces set up by one FEN, weighted by how many captures they add to quiescence: more than the
// start position's army makes the move listings and searches explode.
constexpr int MAX_PIECE_WEIGHT = 40;
constexpr int REST_OF_LINE_LIMIT = INPUT_BUFFER_SIZE - 1;
// Each reading of the simulated clock is 70 minutes later than the one before, so that every
// search stops at its first clock check (after 1024 nodes) or, at the longest settings, after a few dozen.
constexpr int SIMULATED_CLOCK_STEP_MS = 1 << 22;
// What the console reads before the bytes, by session mode.
constexpr const char* MODE_OPENINGS[] = {"", "xboard\n", "uci\n"};
constexpr unsigned BOOK_RANDOM_SEED = 12345;

unsigned simulated_now = 0;
unsigned book_state = BOOK_RANDOM_SEED;

// The simulated clock; like the real one it notes readings with a millisecond part.
int simulated_clock_ms() {
    simulated_now += SIMULATED_CLOCK_STEP_MS;
    if (simulated_now % MS_PER_SECOND != 0) ms_accurate = 1;
    return static_cast<int>(simulated_now);
}

// A fixed-seed generator for the book's weighted choice, restarted with every session.
int session_book_random() {
    book_state = book_state * 1103515245u + 12345u;
    return static_cast<int>((book_state >> 16) & 0x7fff);
}

// Swallows everything written, without a system call.
ssize_t discard_write(void*, const char*, size_t size) { return static_cast<ssize_t>(size); }

// Once per process: output discarded. The books are found in the working folder.
void prepare_process() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    cookie_io_functions_t discard{};
    discard.write = discard_write;
    stdout = fopencookie(nullptr, "w", discard);
}

// The engine as a fresh process has it, with this harness's clock and book generator installed.
void start_fresh_session() {
    reset_engine_state();
    simulated_now = 0;
    book_state = BOOK_RANDOM_SEED;
    read_clock_ms = simulated_clock_ms;
    book_random = session_book_random;
}


// The argument a console command reads after `at`: white space (line ends too) skipped, then up
// to the line end, cut as the console cuts it.
std::string_view rest_of_line(std::string_view text, size_t at) {
    while (at < text.size() && is_space(text[at])) ++at;
    size_t end = at;
    while (end < text.size() && text[end] != '\n' && end - at < REST_OF_LINE_LIMIT) ++end;
    return text.substr(at, end - at);
}

// A signed number at the front of `text` after white space, saturated well above any limit; 0 if none.
long long leading_number(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (v < (1LL << 40)) v = v * 10 + (text[i] - '0');
    return negative ? -v : v;
}

// Calls f with the text after each occurrence of `word`; false as soon as f refuses one.
template <typename F>
bool every_occurrence(std::string_view text, std::string_view word, F f) {
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1))
        if (!f(at + word.size())) return false;
    return true;
}

// The perft depth the console would read from its argument.
long long perft_depth(std::string_view argument) {
    for (std::string_view mode : {"subtotals", "lines", "mates"})
        if (argument.substr(0, mode.size()) == mode) return leading_number(argument.substr(mode.size()));
    return leading_number(argument);
}

// The capture weight of the pieces in a FEN's board field.
int piece_weight(std::string_view fen) {
    int weight = 0;
    for (char c : fen.substr(0, fen.find(' '))) {
        switch (c | 0x20) {
            case 'q': case 'a': case 'c': weight += 3; break;
            case 'r': weight += 2; break;
            case 'b': case 'n': weight += 1; break;
            default: break;
        }
    }
    return weight;
}

}  // namespace

bool session_is_affordable(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    return every_occurrence(text, "perft",
                            [&](size_t at) { return perft_depth(rest_of_line(text, at)) <= MAX_PERFT_DEPTH; }) &&
           every_occurrence(text, "sd", [&](size_t at) { return leading_number(text.substr(at)) <= MAX_FIXED_DEPTH; }) &&
           every_occurrence(text, "st", [&](size_t at) { return leading_number(text.substr(at)) <= MAX_FIXED_SECONDS; }) &&
           every_occurrence(text, "setfen",
                            [&](size_t at) { return piece_weight(rest_of_line(text, at)) <= MAX_PIECE_WEIGHT; });
}

void run_session(session_mode mode, const uint8_t* data, size_t size) {
    prepare_process();
    start_fresh_session();
    std::string input = MODE_OPENINGS[static_cast<int>(mode)];
    input.append(reinterpret_cast<const char*>(data), size);
    FILE* saved_stdin = stdin;
    // An empty memory stream is refused by fmemopen; an empty input is then read from /dev/null.
    stdin = input.empty() ? std::fopen("/dev/null", "r") : fmemopen(input.data(), input.size(), "r");
    console_main();
    std::fflush(stdout);
    std::fclose(stdin);
    stdin = saved_stdin;
}
