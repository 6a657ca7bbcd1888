// The strength "go" asks the playing search for, from the options, and the random draw a weakened
// level chooses its move by.
#pragma once

#include "front/uci_time.h"

namespace uci_mode {

// Full strength in analysis mode and for a mate search, else the level that UCI_Elo asks for under
// UCI_LimitStrength, else the Skill Level.
double playing_level(const go_request& request);
// Whether the options ask for less than full strength outside analysis.
bool strength_options_weaken();
// A number in [0, 1) from the book's random source, which a test harness may replace.
double uniform_random();

}  // namespace uci_mode
