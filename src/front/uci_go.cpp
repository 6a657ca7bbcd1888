// The go command, one path for either search.
#include "front/uci_go.h"

#include <cstdio>

#include "common/clock.h"
#include "front/uci_book.h"
#include "front/uci_go_parse.h"
#include "front/uci_input.h"
#include "front/uci_output.h"
#include "front/uci_position.h"
#include "front/uci_searchers.h"
#include "front/uci_settings.h"
#include "front/uci_skill.h"
#include "front/uci_table.h"
#include "rules/attacks.h"
#include "rules/game_position.h"
#include "rules/legal_moves.h"
#include "rules/notation.h"
#include "rules/position.h"

namespace uci_mode {

namespace {

// What the running "go" asked for.
go_search running{};

// After "ponderhit" the search runs on under the time it would have had, counted from now.
void start_timing_after_ponder() {
    go_search timed = running;
    timed.request.ponder = false;
    timed.plan = plan_search(timed.request, side, move_overhead_ms);
    if (timed.plan.analysis) return;
    chosen_searcher().start_timing(timed);
}

// The search's answer, or the first legal move when it was stopped before it found any.
answer search_for_move(int spent_ms) {
    const answer found = chosen_searcher().search(running, spent_ms);
    if (found.best == NULL_MOVE) return {first_legal_move(game_position), NULL_MOVE};
    return found;
}

// Sends the best move, and with "Ponder" on the reply expected to it; in analysis only once "stop"
// (or "ponderhit") has come, or the input has ended.
void answer_go(answer a) {
    if (running.plan.analysis) wait_for_stop();
    answer_coming();
    if (a.best == NULL_MOVE) {
        send("bestmove 0000");
    } else if (ponder_option && a.ponder != NULL_MOVE) {
        char best[8];
        std::snprintf(best, sizeof best, "%s", uci_move_text(a.best));
        send("bestmove %s ponder %s", best, uci_move_text(a.ponder));
    } else {
        send("bestmove %s", uci_move_text(a.best));
    }
}

// The answer to the planned "go": none where there is no move to give, the book's, or the search's.
answer find_answer(int received_ms) {
    if (board_is_not_the_interfaces) {
        send("info string the last position did not fit into the game history");
        return {NULL_MOVE, NULL_MOVE};
    }
    if (!game_history_has_room(game_position)) {
        send("info string the game history is full");
        return {NULL_MOVE, NULL_MOVE};
    }
    if (first_legal_move(game_position) == NULL_MOVE) {
        send("info depth 0 score %s", side_in_check(game_position, side) ? "mate 0" : "cp 0");
        return {NULL_MOVE, NULL_MOVE};
    }
    // The time of the move runs from the arrival of "go": a new table and the book's look-up are
    // part of it.
    prepare_table();
    const move from_book = book_answer(running);
    if (from_book != NULL_MOVE) {
        send("info string book move %s", uci_move_text(from_book));
        return {from_book, NULL_MOVE};
    }
    return search_for_move(ms_since(received_ms));
}

}  // namespace

// Plans, answers with exactly one best move; "ponderhit" starts the timing while it runs.
void command_go(char** words, int count) {
    const int received_ms = get_ms();
    running.request = read_go(words, count, running.search_moves);
    running.plan = plan_search(running.request, side, move_overhead_ms);
    running.multipv = multipv_lines;
    running.threads = search_threads;
    running.level = playing_level(running.request);
    running.move_overhead_ms = move_overhead_ms;
    stop_requested = ponderhit_received = false;
    ponderhit_action = running.request.ponder ? start_timing_after_ponder : nullptr;
    think_while_serving_input([received_ms] { answer_go(find_answer(received_ms)); });
    ponderhit_action = nullptr;
}

}  // namespace uci_mode
