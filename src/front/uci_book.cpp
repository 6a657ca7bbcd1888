// The books' moves for "go".
#include "front/uci_book.h"

#include "classic/book.h"
#include "front/uci_output.h"
#include "front/uci_position.h"
#include "front/uci_settings.h"
#include "rules/game_position.h"
#include "rules/makemove.h"
#include "rules/position.h"

namespace uci_mode {

namespace {

// Whether the refusal of each side's book for its size was reported.
bool book_refusal_reported[2] = {false, false};

// Whether the book may give this "go" its move: the option on, a variant with books, a game played by time.
bool book_may_answer(const go_search& go) {
    const go_request& r = go.request;
    const bool plays_a_game = !go.plan.analysis && !r.depth && !r.nodes && !r.mate && go.search_moves.count == 0;
    return own_book && !analyse_mode && VARIANTS[current_variant].has_book && plays_a_game;
}

// Reads the book of side c into memory if that was not done yet; a book too large is reported once.
void hold_book_of(int c) {
    if (hold_book(c) != held_book::too_large || book_refusal_reported[c]) return;
    book_refusal_reported[c] = true;
    send_info_string("book %s is larger than %lld bytes and is not used", book_file_name(c), BOOK_MEMORY_LIMIT_BYTES);
}

}  // namespace

// The side to move's book, held, asked for a legal move.
move book_answer(const go_search& go) {
    if (!book_may_answer(go)) return NULL_MOVE;
    hold_book_of(side);
    const move m = book_pick_held_move();
    return m != NO_BOOK_MOVE && is_legal_here(game_position, m) ? m : NULL_MOVE;
}

// White's book, then Black's.
void hold_books() {
    if (!own_book || !VARIANTS[current_variant].has_book) return;
    hold_book_of(LIGHT);
    hold_book_of(DARK);
}

// Nothing reported.
void reset_book_state() { book_refusal_reported[LIGHT] = book_refusal_reported[DARK] = false; }

}  // namespace uci_mode
