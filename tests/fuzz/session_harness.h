// One whole engine session run in-process on a byte string, from the same fresh start every time:
// the common ground of the coverage-guided fuzz targets and of the replay of their findings.
#pragma once

#include <cstddef>
#include <cstdint>

enum class session_mode {
    console,  // the bytes are typed at the prompt
    xboard,   // the bytes follow an "xboard" line
    uci,      // the bytes follow a "uci" line
};

// Whether the input stays cheap enough to run thousands of times a minute: it asks for no perft
// deeper than a few plies, no huge fixed depth or time per move, and no crowded position to be
// listed or searched.
// Searches themselves stay short because the session's clock runs fast.
bool session_is_affordable(const uint8_t* data, size_t size);

// Starts the engine as the program does, feeds it the bytes as its standard input until "quit"
// or their end, and shuts it down. Output is discarded.
void run_session(session_mode mode, const uint8_t* data, size_t size);
