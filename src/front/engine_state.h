// The one routine that returns all process-wide state to its start-up values, module by module.
#pragma once

// Every module's globals back to what a fresh process has, hooks included (the wall clock, the
// book's own generator). The hash tables stay as they are: start-up allocates and clears them.
void reset_engine_state();
