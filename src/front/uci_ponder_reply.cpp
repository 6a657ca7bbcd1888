// Finding the expected reply in the root lines or the table.
#include "front/uci_ponder_reply.h"

#include "rules/game_position.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/position.h"

namespace uci_mode {

namespace {

// Whether m is a legal move here (a table's move may be another position's that shares its key check).
bool is_move_here(move m) { return is_generated_here(game_position, m) && is_legal_here(game_position, m); }

}  // namespace

// The root line first, then the table after the move.
move expected_reply(const play::worker& w, const play::transposition_table& table, move best) {
    for (int i = 0; i < w.root_count; ++i) {
        const play::root_move& rm = w.root_moves[i];
        if (rm.m == best && rm.pv_length > 1) return rm.pv[1];
    }
    makemove(game_position, best);
    const play::table_hit hit = table.probe(dynhash, 1);
    const move reply = hit.found && hit.best != NULL_MOVE && is_move_here(hit.best) ? hit.best : NULL_MOVE;
    takeback(game_position);
    return reply;
}

}  // namespace uci_mode
