// The words of "go" read into a request: the clock, increment and limit words in any letter case,
// and the root moves of "searchmoves"; unknown words are passed over.
#pragma once

#include "common/search_limits.h"
#include "front/uci_time.h"
#include "rules/types.h"

namespace uci_mode {

// The root moves "searchmoves" named: only the legal ones, each once.
struct root_move_list {
    move moves[MAX_SEARCH_MOVES];
    int count = 0;
};

// The request of "go" from its words after the command word, and its "searchmoves" into `moves`;
// a list that names no legal move is said so, and every move is then searched.
go_request read_go(char** words, int count, root_move_list& moves);

}  // namespace uci_mode
