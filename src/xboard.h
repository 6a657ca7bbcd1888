// XBoard protocol mode.
#pragma once

// Runs the protocol loop until "quit" or end of input.
void xboard();
