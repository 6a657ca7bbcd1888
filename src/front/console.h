// The console: start-up, the command loop and its messages.
#pragma once

// Runs start-up and the command loop; returns the exit status.
int console_main();
// Frees the tables and closes the book before the program ends.
void shut_down();
// Prints the refusal used when the game history has no room for another move.
void print_history_full();
// The console's own state as the process starts: nothing kept for "redo".
void reset_console_state();
