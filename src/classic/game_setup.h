// A new game's position: set up from FEN text with the search's tables cleared.
#pragma once

// Sets up the position from FEN text for a new game: killers, history and hash tables are cleared too.
void setfen(const char* text);
// Loads the start position for a new game.
void setup_start_position();
