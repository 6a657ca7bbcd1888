// The UCI mode's command lines, and the poll of the input while a search runs.
#include "front/uci_input.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "front/input.h"
#include "front/uci_output.h"
#include "front/uci_words.h"

namespace uci_mode {

std::atomic<bool> stop_requested = false;
std::atomic<bool> ponderhit_received = false;
std::atomic<bool> input_over = false;
void (*ponderhit_action)() = nullptr;

namespace {

// Lines that arrive during a search and are no search command wait here, in order, for its end.
constexpr size_t QUEUED_LINES_MAX = 1024;

char line[LONG_LINE_SIZE];
// A line read while a go thinks on its own thread.
char thinking_line[LONG_LINE_SIZE];
std::deque<std::string> queued_lines;

// The thinking thread's side: whether it has run the ponderhit action of this "go", and the wait of
// a finished analysis for what the input brings.
bool ponderhit_served = false;
std::mutex input_mutex;
std::condition_variable input_arrived;
// The input's side: whether the thinking is about to answer or done, and the descriptor that wakes
// the poll then.
std::atomic<bool> answering = false;
std::atomic<bool> thinking_done = false;

// Tells a waiting thinker that a line was served.
void tell_thinker() {
    { const std::lock_guard<std::mutex> lock(input_mutex); }
    input_arrived.notify_all();
}

// The descriptor that wakes the input's poll when the thinking ends, made once.
int wake_descriptor() {
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

// Wakes the input's poll.
void wake_input() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_descriptor(), &one, sizeof one);
}

// Empties the wake-up count.
void drain_wake_ups() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read_bytes = read(wake_descriptor(), &count, sizeof count);
}

// Keeps a line that arrived during a search for when it ends; beyond the bound it is dropped, and said so.
void keep_for_later(const char* text) {
    if (queued_lines.size() >= QUEUED_LINES_MAX) {
        send("info string busy: %zu lines are waiting, a line sent during the search is dropped", queued_lines.size());
        return;
    }
    queued_lines.emplace_back(text);
}

// Serves one line that arrived while thinking.
void serve_line_while_thinking(const char* text) {
    if (first_word_is(text, "isready")) {
        send("readyok");
    } else if (first_word_is(text, "stop")) {
        stop_requested = true;
    } else if (first_word_is(text, "quit")) {
        input_over = true;
    } else if (first_word_is(text, "ponderhit")) {
        ponderhit_received = true;
    } else if (!is_blank_line(text)) {
        keep_for_later(text);
    }
}

// Whether the lines that came so far end the search.
bool search_ended_by_input() { return stop_requested || input_over; }

// Whether the lines that come now are read during the go: not once it ended or is answering, when
// they are read after it, as commands.
bool reading_while_thinking() { return !search_ended_by_input() && !answering; }

// Every whole line there is now served, up to one that ends the search; at the end of input none is
// left to wait for.
void serve_waiting_lines() {
    while (reading_while_thinking()) {
        switch (take_waiting_line(thinking_line)) {
            case waiting_line::not_yet:
                return;
            case waiting_line::ended:
                input_over = true;
                tell_thinker();
                return;
            case waiting_line::taken:
                serve_line_while_thinking(thinking_line);
                tell_thinker();
                break;
        }
    }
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

// This thread waits for input or for the thinking's end, whichever comes, and serves what came.
void think_while_serving_input(const std::function<void()>& think) {
    thinking_done = answering = false;
    ponderhit_served = false;
    std::thread thinker([&think] {
        think();
        thinking_done = true;
        wake_input();
    });
    while (!thinking_done) {
        pollfd watched[2] = {{reading_while_thinking() ? 0 : -1, POLLIN, 0}, {wake_descriptor(), POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) continue;
        if (watched[1].revents != 0) drain_wake_ups();
        if (watched[0].revents != 0) serve_waiting_lines();
    }
    thinker.join();
}

// The input's poll woken to stop reading.
void answer_coming() {
    answering = true;
    wake_input();
}

// What the input thread has set; the timing starts at the first ponderhit.
bool input_ends_search() {
    if (ponderhit_received && ponderhit_action != nullptr && !ponderhit_served) {
        ponderhit_served = true;
        ponderhit_action();
    }
    return search_ended_by_input();
}

// Waits for the input thread to serve a line that ends the wait.
void wait_for_stop() {
    std::unique_lock<std::mutex> lock(input_mutex);
    input_arrived.wait(lock, [] {
        return stop_requested || input_over || (ponderhit_action != nullptr && ponderhit_received);
    });
}

// Every flag down, the queue empty.
void reset_input_state() {
    stop_requested = ponderhit_received = input_over = false;
    ponderhit_action = nullptr;
    queued_lines.clear();
}

}  // namespace uci_mode
