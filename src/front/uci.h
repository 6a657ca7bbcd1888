// UCI mode: the protocol that tournament managers and most graphical interfaces speak.
#pragma once

// Runs the protocol loop until "quit" or end of input; only protocol lines are printed meanwhile.
void uci();
// The mode's options and pending input as the process starts.
void reset_uci_state();
// The benchmark run from the command line ("keldra bench"); returns the process's exit status.
int command_line_bench();
