// Calls each module's own reset, so that a new global is reset where it is defined.
#include "engine_state.h"

#include "attacks.h"
#include "book.h"
#include "console.h"
#include "eval.h"
#include "input.h"
#include "keys.h"
#include "ordering.h"
#include "play.h"
#include "position.h"
#include "search.h"
#include "search_lines.h"
#include "time_control.h"
#include "uci.h"
#include "xboard.h"

// Resets the modules from the bottom up.
void reset_engine_state() {
    reset_random32();
    reset_position_state();
    reset_attacks_state();
    reset_ordering_state();
    reset_eval_state();
    reset_search_state();
    reset_time_control_state();
    reset_search_lines_state();
    reset_book_state();
    reset_input();
    reset_play_state();
    reset_console_state();
    reset_xboard_state();
    reset_uci_state();
}
