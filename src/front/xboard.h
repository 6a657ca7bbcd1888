// XBoard protocol mode.
#pragma once

// Runs the protocol loop until "quit" or end of input.
void xboard();
// The mode's own state as the process starts: no thinking lines.
void reset_xboard_state();
