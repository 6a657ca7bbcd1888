// Console start-up and command loop: commands, moves typed at the prompt, the computer's move.
#include "front/console.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "classic/bench.h"
#include "classic/book.h"
#include "classic/eval.h"
#include "classic/game_setup.h"
#include "classic/hash.h"
#include "classic/listing.h"
#include "classic/ordering.h"
#include "classic/perft.h"
#include "classic/search_lines.h"
#include "classic/time_control.h"
#include "front/game.h"
#include "front/input.h"
#include "front/result.h"
#include "front/uci.h"
#include "front/xboard.h"
#include "rules/attacks.h"
#include "rules/check.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/keys.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/notation.h"
#include "rules/position.h"

namespace {

constexpr const char* PROGRAM_BANNER = "Keldra 1.0, a chess engine for the ten-file board\n";
constexpr const char* PROGRAM_SUBTITLE = "with archbishop and chancellor, console and xboard mode\n";
// The moves taken back by "undo"/"back" from the current line, the last one on top: "redo" replays
// only these. The history record above the game may have been overwritten since (listings, perft
// and searches make moves there) or hold a move of an earlier game, so it cannot serve.
move redo_stack[GAME_HISTORY_SIZE];
int redo_count = 0;

// A new move, a pass or a new position: nothing taken back can be replayed any more.
void forget_redo() { redo_count = 0; }

constexpr const char* MAIN_HELP =
    "new - starts a new game\n"
    "d - display the board\n"
    "his - prints the current played history\n"
    "st <n> - think n seconds per move\n"
    "sd <n> - think n ply per move\n"
    "on/go - computer plays for the side to move\n"
    "off - computer stops playing\n"
    "undo - takes back a move\n"
    "redo - plays the move again\n"
    "getfen - prints the current fen positions\n"
    "setfen <fen> - setup the board with the current fen\n"
    "clock - prints the current clock\n"
    "time - sets the current clock in centiseconds\n"
    "bye/quit - exit the program\n\n"
    "help debug - prints more about debug items\n"
    "help benchmark - prints more about bench items\n"
    "Enter moves in coordinate notation, e.g., e2e4, e7e8Q\n";

constexpr const char* DEBUG_HELP =
    "eval - prints the current evaluation\n"
    "material - prints the current material\n\n"
    "xboard - switch to XBoard mode\n"
    "reset - resets the hashtabel, killers and historyheuristic\n\n"
    "caps - prints a list of all possible captures\n"
    "moves - prints a list of all possible moves\n"
    "ranks - prints all pawnranks tables\n"
    "pl - prints the piecelist\n"
    "Enter moves in coordinate notation, e.g., e2e4, e7e8Q\n";

constexpr const char* BENCHMARK_HELP =
    "bench - run the built-in benchmark\n"
    "perft [mates|subtotals|lines]<x> - do a perft test\n"
    "Enter moves in coordinate notation, e.g., e2e4, e7e8Q\n";

// Reads the number of a time-control command; reports it when missing.
bool read_setting(const char* command, int& value) {
    if (read_int(value)) return true;
    std::printf("Error (missing number): %s\n", command);
    return false;
}

// "st n": n seconds per move, no clock.
void command_st() {
    int n;
    if (!read_setting("st", n)) return;
    set_fixed_move_time(n);
    print_clock();
}

// "sd n": n plies per move, no clock.
void command_sd() {
    int n;
    if (!read_setting("sd", n)) return;
    if (!set_fixed_depth(n)) {
        std::printf("Error: the search depth must be %d or more\n", MIN_SEARCH_DEPTH);
        return;
    }
    print_clock();
}

// "time n": a game clock of n centiseconds; the console sets the clock and nothing else.
void command_time() {
    int n;
    if (!read_setting("time", n)) return;
    set_clock_only(n);
    print_clock();
}

// Takes back one move, keeps it for "redo", and stops the computer playing.
void command_undo() {
    if (game_ply <= 0) return;
    computer_side = EMPTY;
    takeback(game_position);
    redo_stack[redo_count++] = game_history[game_ply].m;
}

// Replays the move taken back last: a pass, or a move that is legal here; otherwise nothing.
void command_redo() {
    if (!game_history_has_room(game_position)) {
        print_history_full();
        return;
    }
    if (redo_count == 0) return;
    const move m = redo_stack[redo_count - 1];
    if (m == NULL_MOVE) {
        make_null_move(game_position);
    } else if (!is_generated_here(game_position, m) || !makemove(game_position, m)) {
        return;
    }
    --redo_count;
}

// Passes the turn.
void command_null() {
    if (!game_history_has_room(game_position)) {
        print_history_full();
        return;
    }
    forget_redo();
    make_null_move(game_position);
}

// The four material sums.
void command_material() {
    std::printf("white pieces  = %d\n", piece_material[LIGHT]);
    std::printf("dark  pieces  = %d\n", piece_material[DARK]);
    std::printf("white pawns   = %d\n", pawn_material[LIGHT]);
    std::printf("dark  pawns   = %d\n", pawn_material[DARK]);
}

// The main help screen, or the debug or benchmark screen named on the same line.
void command_help() {
    char word[INPUT_BUFFER_SIZE];
    if (read_word_on_line(word)) {
        if (std::strcmp(word, "debug") == 0) {
            std::printf("%s", DEBUG_HELP);
            return;
        }
        if (std::strcmp(word, "benchmark") == 0) {
            std::printf("%s", BENCHMARK_HELP);
            return;
        }
        give_back_word(word);
    }
    std::printf("%s", MAIN_HELP);
}

// Removes `word` from the front of text if it is there.
bool strip_prefix(const char*& text, const char* word) {
    const size_t n = std::strlen(word);
    if (std::strncmp(text, word, n) != 0) return false;
    text += n;
    return true;
}

// "perft [subtotals|lines|mates]<depth>" from the rest of the line.
void command_perft() {
    char line[INPUT_BUFFER_SIZE];
    read_rest_of_line(line);
    const char* p = line;
    int mode = PERFT_PLAIN;
    if (strip_prefix(p, "subtotals"))
        mode = PERFT_SUBTOTALS;
    else if (strip_prefix(p, "lines"))
        mode = PERFT_LINES;
    else if (strip_prefix(p, "mates"))
        mode = PERFT_MATES;
    int depth = 0;
    parse_int(p, depth);
    if (depth < 0) {
        std::printf("Error: perft depth must be 0 or more\n");
        return;
    }
    if (depth > GAME_HISTORY_SIZE - game_ply) {
        std::printf("Error: perft depth %d is too deep for the game history\n", depth);
        return;
    }
    std::printf("total perft = %" PRIu64 "\n", perft(depth, mode, 1));
}

// Whether a set-up position can be played: one king a side (as the FEN placed them, `counts`), no
// piece list overflowing, and the side not to move not in check.
bool can_be_played(const int counts[2][PIECE_KINDS]) {
    for (int c = LIGHT; c <= DARK; ++c) {
        if (counts[c][KING] != 1) return false;
        for (int k = PAWN; k < PIECE_KINDS; ++k)
            if (counts[c][k] > PIECELIST_SLOTS) return false;
    }
    return !side_in_check(game_position, other_side);
}

// "setfen <fen>" from the rest of the line. A position that cannot be played is refused once the
// set-up has said all it says, and the position before it, with its game, is back.
void command_setfen() {
    char line[INPUT_BUFFER_SIZE];
    read_rest_of_line(line);
    int counts[2][PIECE_KINDS];
    count_fen_pieces(line, counts);
    // The game position is a value: a copy of it is the whole position to put back.
    const std::unique_ptr<position> before = std::make_unique<position>(game_position);
    setfen(line);
    if (can_be_played(counts)) {
        forget_redo();
        return;
    }
    game_position = *before;
    std::printf("Error: illegal position, the previous position is kept\n");
}

// A word that is no command: a move in coordinate notation.
void user_move(const char* word) {
    switch (play_typed_move(game_position, word)) {
        case typed_move_outcome::not_a_move:
            std::printf("Illegal move (syntax).\n");
            return;
        case typed_move_outcome::history_full:
            print_history_full();
            return;
        case typed_move_outcome::illegal:
            std::printf("Illegal move.\n");
            return;
        case typed_move_outcome::played:
            forget_redo();
            report_result();
            return;
    }
}

// Prints the computer's move; nothing taken back can be replayed after it.
void announce_computer_move(move m) {
    forget_redo();
    std::printf("Computer's move: %s\n", move_to_text(m));
}

// The computer plays the side to move, with the console's search table.
void computer_move() {
    switch (play_computer_move(&console_table_lines(), announce_computer_move)) {
        case play_outcome::history_full:
            print_history_full();
            return;
        case play_outcome::no_legal_move:
            std::printf("(no legal moves)\n");
            return;
        case play_outcome::played:
            return;
    }
}

// "on"/"go": the computer plays the side to move; "off": it plays neither side.
void command_on() { computer_side = side; }
void command_off() { computer_side = EMPTY; }

// "new": the start position, the computer playing neither side.
void command_new() {
    computer_side = EMPTY;
    forget_redo();
    setup_start_position();
}

// "bench": the benchmark, the computer playing neither side.
void command_bench() {
    computer_side = EMPTY;
    forget_redo();
    bench();
}

// The listings and the static score.
void command_moves() { list_moves(0); }
void command_caps() { list_moves(1); }
void command_eval() { std::printf("eval = %d\n", evaluate(-INFINITE_SCORE, INFINITE_SCORE)); }
void command_ranks() { print_pawn_ranks(pawn_rank); }

// What a command word does; `ends` marks the words after which the program shuts down.
struct console_command {
    const char* word;
    void (*run)();
    bool ends;
};

// "bye"/"quit"/"q": the farewell line; the loop then shuts down.
void command_quit() { std::printf("Share and enjoy!\n"); }

constexpr console_command COMMANDS[] = {
    {"on", command_on, false},
    {"go", command_on, false},
    {"off", command_off, false},
    {"st", command_st, false},
    {"sd", command_sd, false},
    {"time", command_time, false},
    {"clock", print_clock, false},
    {"undo", command_undo, false},
    {"back", command_undo, false},
    {"redo", command_redo, false},
    {"new", command_new, false},
    {"d", [] { display_board(game_position); }, false},
    {"bench", command_bench, false},
    {"bye", command_quit, true},
    {"quit", command_quit, true},
    {"q", command_quit, true},
    {"xboard", xboard, true},
    {"uci", uci, true},
    {"moves", command_moves, false},
    {"caps", command_caps, false},
    {"his", [] { print_history(game_position); }, false},
    {"perft", command_perft, false},
    {"getfen", [] { getfen(game_position); }, false},
    {"fen", [] { getfen(game_position); }, false},
    {"setfen", command_setfen, false},
    {"reset", reset_tables, false},
    {"eval", command_eval, false},
    {"material", command_material, false},
    {"ranks", command_ranks, false},
    {"pl", [] { print_piecelist(game_position); }, false},
    {"help", command_help, false},
    {"null", command_null, false},
};

// Runs one command word, or takes it as a move; returns false when the program is to end.
bool run_command(const char* word) {
    for (const console_command& c : COMMANDS) {
        if (std::strcmp(word, c.word) != 0) continue;
        c.run();
        return !c.ends;
    }
    user_move(word);
    return true;
}

// Banner, tables, keys, start position, book and default clock.
void start_up() {
    std::printf("%s%s\n", PROGRAM_BANNER, PROGRAM_SUBTITLE);
    std::printf("\"help\" displays a list of commands.\n\n");
    set_hash_masks();
    alloc_hash_tables();
    init_hashpieces();
    setup_start_position();
    compute_full_piece_material();
    book_open();
    clock_ms = DEFAULT_CLOCK_MS;
    std::printf("\n");
    computer_side = EMPTY;
    forget_redo();
}

}  // namespace

// Says that the game record has no room for another move.
void print_history_full() { std::printf("Error: the game history is full, no more moves can be made\n"); }

// Nothing taken back is kept for "redo".
void reset_console_state() { forget_redo(); }

// Frees both hash tables and closes the book.
void shut_down() {
    free_hash_tables();
    book_close();
}

// Start-up, then the loop: the computer's move when it plays the side to move, else one word read and run.
int console_main() {
    start_up();
    char word[INPUT_BUFFER_SIZE];
    for (;;) {
        if (computer_side == side) {
            computer_move();
            continue;
        }
        std::printf("keldra> ");
        std::fflush(stdout);
        if (!read_word(word) || !run_command(word)) {
            shut_down();
            return 0;
        }
    }
}
