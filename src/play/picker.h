// The playing search's move picker: one move at a time, in stages, so that a cut-off early in the
// list saves generating and scoring the rest. Main search: the stored move, captures and promotions
// that do not lose material (best victim first), the two killers, the counter move, quiet moves by
// history, then the losing captures. Quiescence: the stored move and the winning captures and
// queen promotions. In check, for both: the legal moves out of check alone, the stored move first,
// then captures by victim, then quiet moves by history.
#pragma once

#include "play/worker.h"
#include "rules/legality.h"

namespace play {

class move_picker {
public:
    // For a node of the main search out of check at `height` plies from the root.
    move_picker(worker& w, int height, move table_move);
    // For a quiescence node out of check: only noisy moves that do not lose material.
    static move_picker for_quiescence(worker& w, int height, move table_move);
    // For a node in check, of either search: the legal evasions.
    static move_picker for_evasions(worker& w, int height, move table_move);

    // The next pseudo-legal move (in check: legal), NULL_MOVE when there are no more.
    move next();
    // The next legal move, NULL_MOVE when there are no more.
    move next_legal();
    // From now on quiet moves are passed over (killers and counter move among them).
    void skip_quiet_moves() { skip_quiets_ = true; }
    // Whether the move last handed out came from the quiet stages (killer, counter or history).
    bool last_was_quiet() const { return last_quiet_; }
    // Whether the move last handed out was a capture or promotion that loses material.
    bool last_was_losing() const { return last_losing_; }

private:
    enum class stage : int {
        table_move, noisy_init, good_noisy, killer1, killer2, counter, quiet_init, quiet, bad_noisy,
        qs_table_move, qs_noisy_init, qs_noisy, evasion_init, evasions, done,
    };

    worker& w_;
    int ply_;
    move table_move_;
    move killers_[2];
    move counter_;
    stage stage_;
    int first_;     // where this node's moves start on the move stack
    int cursor_;
    int end_;
    int bad_end_;   // losing captures kept at [first_, bad_end_)
    legality_test legality_;
    bool skip_quiets_ = false;
    bool last_quiet_ = false;
    bool last_losing_ = false;

    move_picker(worker& w, int height, move table_move, stage start);
    void score_noisy(int from, int to) const;
    void score_quiet(int from, int to) const;
    void score_evasions(int from, int to) const;
    bool is_special_quiet(move m) const;
    // Brings the best remaining entry to cursor_ and returns its move.
    move pick_best();
};

// Whether a move captures or promotes (the moves of the noisy stages).
inline bool is_noisy(move m) { return (move_bits(m) & (MOVE_CAPTURE | MOVE_PROMOTE)) != 0; }

}  // namespace play
