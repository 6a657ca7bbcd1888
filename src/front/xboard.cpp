// XBoard protocol mode: line-based commands from a graphical interface.
#include "front/xboard.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "classic/game_setup.h"
#include "classic/search.h"
#include "classic/search_lines.h"
#include "classic/think.h"
#include "classic/time_control.h"
#include "front/game.h"
#include "front/input.h"
#include "front/result.h"
#include "rules/chars.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/makemove.h"
#include "rules/notation.h"
#include "rules/position.h"

namespace {

search_listener* post_lines = nullptr;

// Reads a line's number by the pattern "<command> %d": the command word must open the line.
bool read_pattern_number(const char* line, const char* command, int& value) {
    const size_t n = std::strlen(command);
    if (std::strncmp(line, command, n) != 0) return false;
    const char* p = line + n;
    return parse_int(p, value);
}

// Reports a command whose number could not be read; nothing changes.
void missing_number(const char* command) { std::printf("Error (missing number): %s\n", command); }

// "st n": n seconds per move.
void command_st(const char* line) {
    int n;
    if (!read_pattern_number(line, "st", n)) return missing_number("st");
    set_fixed_move_time(n);
}

// "sd n": n plies per move.
void command_sd(const char* line) {
    int n;
    if (!read_pattern_number(line, "sd", n)) return missing_number("sd");
    if (!set_fixed_depth(n)) std::printf("Error (depth must be %d or more): sd\n", MIN_SEARCH_DEPTH);
}

// "time n": the engine's clock in centiseconds; unlike the console, a thirtieth of it per move at once.
void command_time(const char* line) {
    int n;
    if (!read_pattern_number(line, "time", n)) return missing_number("time");
    set_clock_and_move_share(n);
}

// Thinks and shows the move it would play, without playing it.
void command_hint() {
    search_output = nullptr;
    think();
    if (pv[0][0] != NULL_MOVE) std::printf("Hint: %s\n", move_to_text(pv[0][0]));
}

// Prints the computer's move in the protocol's form.
void announce_move(move m) { std::printf("move %s\n", move_to_text(m)); }

// Ends a game whose record is full with a result claim that the interface understands.
void claim_game_too_long() { std::printf("1/2-1/2 {game too long}\n"); }

// The computer plays the side to move, with thinking lines when "post" asked for them.
void computer_move() {
    if (play_computer_move(post_lines, announce_move) == play_outcome::history_full) claim_game_too_long();
}

// A line that is no command: a move read from the line itself.
void line_move(const char* line, const char* word) {
    switch (play_typed_move(game_position, line)) {
        case typed_move_outcome::played:
            report_result();
            return;
        case typed_move_outcome::history_full:
            claim_game_too_long();
            return;
        case typed_move_outcome::not_a_move:
        case typed_move_outcome::illegal:
            std::printf("Error (unknown command): %s\n", word);
            return;
    }
}

// What a protocol command does with its line; `ends` marks "quit".
struct xboard_command {
    const char* word;
    void (*run)(const char* line);
    bool ends;
};

constexpr xboard_command COMMANDS[] = {
    {"xboard", [](const char*) {}, false},
    {"new",
     [](const char*) {
         setup_start_position();
         computer_side = DARK;
     },
     false},
    {"quit", [](const char*) {}, true},
    {"force", [](const char*) { computer_side = EMPTY; }, false},
    {"white",
     [](const char*) {
         set_side(game_position, LIGHT);
         computer_side = DARK;
     },
     false},
    {"black",
     [](const char*) {
         set_side(game_position, DARK);
         computer_side = LIGHT;
     },
     false},
    {"st", command_st, false},
    {"sd", command_sd, false},
    {"time", command_time, false},
    {"otim", [](const char*) {}, false},
    {"go", [](const char*) { computer_side = side; }, false},
    {"hint", [](const char*) { command_hint(); }, false},
    {"undo",
     [](const char*) {
         if (game_ply > 0) takeback(game_position);
     },
     false},
    {"remove",
     [](const char*) {
         if (game_ply < 2) return;
         takeback(game_position);
         takeback(game_position);
     },
     false},
    {"post", [](const char*) { post_lines = &xboard_thinking_lines(); }, false},
    {"nopost", [](const char*) { post_lines = nullptr; }, false},
    {"his", [](const char*) { print_history(game_position); }, false},
};

// Runs one line by its first word, or takes it as a move; returns false on "quit".
bool run_line(const char* line, const char* word) {
    for (const xboard_command& c : COMMANDS) {
        if (std::strcmp(word, c.word) != 0) continue;
        c.run(line);
        return !c.ends;
    }
    line_move(line, word);
    return true;
}

// The first word of a line, cut to 255 characters; false when the line holds none.
bool first_word(const char* line, char* word) {
    const char* p = line;
    while (is_space(*p)) ++p;
    int n = 0;
    while (*p != '\0' && !is_space(*p)) {
        if (n < INPUT_BUFFER_SIZE - 1) word[n++] = *p;
        ++p;
    }
    word[n] = '\0';
    return n > 0;
}

}  // namespace

// Thinking lines off, as the process starts.
void reset_xboard_state() { post_lines = nullptr; }

// The protocol loop: flush, let the computer move if it plays the side to move, else read and run a line.
void xboard() {
    std::signal(SIGINT, SIG_IGN);
    std::printf("\n");
    setup_start_position();
    post_lines = nullptr;
    computer_side = EMPTY;
    char line[INPUT_BUFFER_SIZE];
    char word[INPUT_BUFFER_SIZE];
    for (;;) {
        std::fflush(stdout);
        if (computer_side == side) {
            computer_move();
            continue;
        }
        if (!read_line(line)) return;
        if (line[0] == '\n' || !first_word(line, word)) continue;
        if (!run_line(line, word)) return;
    }
}
