// The UCI mode's command lines, and the poll of the input while a search runs.
#include "front/uci_input.h"

#include <cstring>
#include <deque>
#include <string>

#include "front/input.h"
#include "front/uci_output.h"
#include "front/uci_words.h"

namespace uci_mode {

bool stop_requested = false;
bool ponderhit_received = false;
bool input_over = false;
void (*ponderhit_action)() = nullptr;

namespace {

// Lines that arrive during a search and are no search command wait here, in order, for its end.
constexpr size_t QUEUED_LINES_MAX = 1024;

char line[LONG_LINE_SIZE];
// A line read while thinking (the search's poll and the wait for "stop").
char thinking_line[LONG_LINE_SIZE];
std::deque<std::string> queued_lines;

// Keeps a line that arrived during a search for when it ends; beyond the bound it is dropped, and said so.
void keep_for_later(const char* text) {
    if (queued_lines.size() >= QUEUED_LINES_MAX) {
        send("info string busy: %zu lines are waiting, a line sent during the search is dropped", queued_lines.size());
        return;
    }
    queued_lines.emplace_back(text);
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
        if (ponderhit_action != nullptr) ponderhit_action();
    } else if (!is_blank_line(text)) {
        keep_for_later(text);
    }
    return false;
}

}  // namespace

// A kept line, else one read from standard input.
char* next_line() {
    if (!queued_lines.empty()) {
        const std::string& first = queued_lines.front();
        std::memcpy(line, first.c_str(), first.size() + 1);
        queued_lines.pop_front();
        return line;
    }
    if (input_over) return nullptr;
    if (read_whole_line(line)) return line;
    input_over = true;
    return nullptr;
}

// The lines waiting now, served until one ends the search.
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

// Lines read and served, waiting for each, until one ends the wait.
void wait_for_stop() {
    while (!stop_requested && !input_over && !(ponderhit_action != nullptr && ponderhit_received)) {
        if (!read_whole_line(thinking_line)) {
            input_over = true;
            return;
        }
        serve_line_while_thinking(thinking_line);
    }
}

// Every flag down, the queue empty.
void reset_input_state() {
    stop_requested = ponderhit_received = input_over = false;
    ponderhit_action = nullptr;
    queued_lines.clear();
}

}  // namespace uci_mode
