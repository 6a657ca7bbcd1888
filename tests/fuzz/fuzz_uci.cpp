// Coverage-guided fuzz target: arbitrary bytes sent to UCI mode.
#include "session_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!session_is_affordable(data, size)) return -1;
    run_session(session_mode::uci, data, size);
    return 0;
}
