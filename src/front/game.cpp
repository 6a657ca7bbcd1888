// Shared play logic of the front ends: settings and the computer's move.
#include "front/game.h"

#include "classic/search_lines.h"
#include "classic/think.h"
#include "classic/time_control.h"
#include "front/input.h"
#include "front/result.h"
#include "rules/game_position.h"
#include "rules/position.h"

int computer_side = EMPTY;

// Fixed time per move: the clock is off and the search runs until the time is used.
void set_fixed_move_time(int seconds) {
    clock_ms = 0;
    depth_limit = PLAY_BY_TIME_DEPTH;
    move_time_ms = saturate_int(static_cast<long long>(seconds) * MS_PER_SECOND);
}

// Fixed depth: the clock is off and the time unlimited.
bool set_fixed_depth(int plies) {
    if (plies < MIN_SEARCH_DEPTH) return false;
    clock_ms = 0;
    depth_limit = plies;
    move_time_ms = UNLIMITED_MOVE_TIME_MS;
    return true;
}

// Sets the clock; the think driver takes the time per move from it when it next thinks.
void set_clock_only(int centiseconds) { clock_ms = saturate_int(static_cast<long long>(centiseconds) * MS_PER_CENTISECOND); }

// Sets the clock and, at once, play by time with a thirtieth of it for the next move.
void set_clock_and_move_share(int centiseconds) {
    depth_limit = PLAY_BY_TIME_DEPTH;
    set_clock_only(centiseconds);
    move_time_ms = clock_ms / MOVES_PER_CLOCK;
}

// Thinks, plays and announces the computer's move, then reports a result.
play_outcome play_computer_move(search_listener* lines, void (*announce)(move m)) {
    if (!game_history_has_room(game_position)) {
        computer_side = EMPTY;
        return play_outcome::history_full;
    }
    search_output = lines;
    think();
    const move m = play_chosen_move();
    if (m == NULL_MOVE) {
        computer_side = EMPTY;
        return play_outcome::no_legal_move;
    }
    announce(m);
    report_result();
    return play_outcome::played;
}

// The computer plays neither side.
void reset_play_state() { computer_side = EMPTY; }
