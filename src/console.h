// The console: start-up, the command loop and the clock line.
#pragma once

constexpr int DEFAULT_CLOCK_MS = 5400000;

void print_clock();
// Runs start-up and the command loop; returns the exit status.
int console_main();
// Frees the tables and closes the book before the program ends.
void shut_down();
// Prints the refusal used when the game history has no room for another move.
void print_history_full();
