// The reply the playing search expects to its move, which "bestmove ... ponder" names.
#pragma once

#include "play/table.h"
#include "play/worker.h"
#include "rules/types.h"

namespace uci_mode {

// The second move of the line of `best` at the root, else the table's move for the position after
// it when that move is legal there, else NULL_MOVE.
move expected_reply(const play::worker& w, const play::transposition_table& table, move best);

}  // namespace uci_mode
