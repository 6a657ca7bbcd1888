// A new game's position: the set-up of the position and the reset of the tables the search learns in.
#include "classic/game_setup.h"

#include "classic/ordering.h"
#include "rules/fen.h"
#include "rules/game_position.h"

// A new position for a new game: set up, and the search's tables cleared.
void setfen(const char* text) {
    setup_position(game_position, text);
    reset_tables();
}

// Loads the start position.
void setup_start_position() { setfen(START_FEN); }
