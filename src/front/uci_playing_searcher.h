// "Search full": the playing search behind the UCI searcher interface, with its worker and its table
// over the table memory both searches share: its limits from the plan of "go", the strength levels,
// "go mate", and its reports as info lines.
#pragma once

#include "front/uci_searcher.h"
#include "play/worker.h"

namespace uci_mode {

// The one playing searcher of the process.
uci_searcher& playing_searcher();
// Its worker, for the benchmark and the evaluation listing.
play::worker& playing_worker();

}  // namespace uci_mode
