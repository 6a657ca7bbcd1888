// Refreshing, updating and scoring the accumulators.
#include "play/accumulator.h"

#include "rules/position.h"

namespace play {

namespace {

// The row of one changed piece in side `view`'s half.
const int16_t* change_row(const network_weights& w, int view, const piece_change& c) {
    return feature_row(w, feature_index(view, c.square, c.colour, c.kind));
}

}  // namespace

// The bias plus one row per piece of the piece lists, for each view.
void refresh_accumulator(const position& pos, const network_weights& w, const network_kernels& k, accumulator& out) {
    for (int view = LIGHT; view <= DARK; ++view) {
        const int16_t* rows[SQUARES];
        int count = 0;
        for (int c = LIGHT; c <= DARK; ++c)
            for (int kind = 0; kind < PIECE_KINDS; ++kind) {
                const piece_list& l = pos.piecelist[c][kind];
                for (int i = 0; i < l.count; ++i)
                    rows[count++] = feature_row(w, feature_index(view, l.squares[i], c, kind));
            }
        k.update(out.views[view], w.feature_bias, rows, count, nullptr, 0);
    }
}

// The changed pieces' rows added and subtracted, view by view.
void update_accumulator(const network_weights& w, const network_kernels& k, const accumulator& before,
                        const move_changes& changes, accumulator& out) {
    for (int view = LIGHT; view <= DARK; ++view) {
        const int16_t* added[MAX_PIECE_CHANGES];
        const int16_t* removed[MAX_PIECE_CHANGES];
        for (int i = 0; i < changes.added_count; ++i) added[i] = change_row(w, view, changes.added[i]);
        for (int i = 0; i < changes.removed_count; ++i) removed[i] = change_row(w, view, changes.removed[i]);
        k.update(out.views[view], before.views[view], added, changes.added_count, removed, changes.removed_count);
    }
}

// The side to move's view first, then the other's.
int accumulator_score(const network_weights& w, const network_kernels& k, const accumulator& a, int side_to_move) {
    const int32_t sum = k.output_sum(a.views[side_to_move], a.views[side_to_move ^ 1], w.output_weights);
    return network_score(w, sum);
}

}  // namespace play
