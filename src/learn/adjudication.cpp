// The adjudication of self-play games by the scores of their moves.
#include "learn/adjudication.h"

namespace learn {

// A win for the side the verdict names, else a draw.
game_result verdict_result(verdict v) {
    return v == verdict::white_wins   ? game_result::white_wins
           : v == verdict::black_wins ? game_result::black_wins
                                      : game_result::draw;
}

// Counts the runs of lopsided and of level scores and says what they decide.
verdict adjudicator::observe(int game_ply, int white_score) {
    white_run_ = white_score >= rules_.win_score ? white_run_ + 1 : 0;
    black_run_ = white_score <= -rules_.win_score ? black_run_ + 1 : 0;
    const bool level = white_score >= -rules_.quiet_score && white_score <= rules_.quiet_score;
    quiet_run_ = level ? quiet_run_ + 1 : 0;
    if (white_run_ >= rules_.win_plies) return verdict::white_wins;
    if (black_run_ >= rules_.win_plies) return verdict::black_wins;
    if (quiet_run_ >= rules_.quiet_plies && game_ply >= rules_.quiet_from_ply) return verdict::level_draw;
    if (game_ply + 1 >= rules_.max_plies) return verdict::length_draw;
    return verdict::none;
}

}  // namespace learn
