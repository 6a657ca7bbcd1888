// The opening books in the UCI mode: when the book may answer "go", its move, and the books read
// into memory ahead of the clock.
#pragma once

#include "front/uci_searcher.h"
#include "rules/types.h"

namespace uci_mode {

// The book's legal move for this "go" when it may answer it (the option on, a variant with books,
// a game played by time), else NULL_MOVE.
move book_answer(const go_search& go);
// Both sides' books read into memory now, when the option and the variant use them.
void hold_books();
// No book refusal reported yet, as the process starts.
void reset_book_state();

}  // namespace uci_mode
