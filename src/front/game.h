// The play logic that every front end shares: which side the computer plays, the time-control
// settings, and the computer's move with the result that follows it.
#pragma once

#include "common/search_listener.h"
#include "rules/types.h"

// The side the computer plays, or EMPTY for neither.
extern int computer_side;

// n seconds per move, no game clock.
void set_fixed_move_time(int seconds);
// n plies per move, no game clock; false (nothing changed) below MIN_SEARCH_DEPTH.
bool set_fixed_depth(int plies);
// The game clock alone: the depth limit and time per move stay as they are until the next think.
void set_clock_only(int centiseconds);
// The game clock, play by time, and a thirtieth of the clock as the time for the next move.
void set_clock_and_move_share(int centiseconds);

enum class play_outcome {
    played,         // the move is made
    no_legal_move,  // nothing to play: the game is over for the side to move
    history_full,   // the game record has no room for another move
};

// Thinks with the given search output, makes the move, has `announce` print it, then prints the
// result line if the game has ended. When no move is made the computer stops playing.
play_outcome play_computer_move(search_listener* lines, void (*announce)(move m));

// Nobody's computer: the computer plays neither side, as at start-up.
void reset_play_state();
