// "Search classic": the fixed search of the console and xboard modes behind the UCI searcher
// interface, its limits from the plan of "go" and its iterations as info lines.
#pragma once

#include "front/uci_searcher.h"

namespace uci_mode {

// The one classic searcher of the process.
uci_searcher& classic_searcher();

}  // namespace uci_mode
