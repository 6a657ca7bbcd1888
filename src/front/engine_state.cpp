// Calls each module's own reset, so that a new global is reset where it is defined.
#include "front/engine_state.h"

#include "classic/book.h"
#include "classic/eval.h"
#include "classic/ordering.h"
#include "classic/search.h"
#include "classic/search_lines.h"
#include "classic/time_control.h"
#include "front/console.h"
#include "front/game.h"
#include "front/input.h"
#include "front/uci.h"
#include "front/xboard.h"
#include "rules/game_position.h"
#include "rules/keys.h"
#include "rules/position.h"

// Resets the modules from the bottom up.
void reset_engine_state() {
    reset_random32();
    reset_position_state(game_position);
    reset_ordering_state();
    reset_eval_state();
    reset_search_state();
    reset_time_control_state();
    reset_book_state();
    reset_input();
    reset_play_state();
    reset_console_state();
    reset_xboard_state();
    reset_uci_state();
}
