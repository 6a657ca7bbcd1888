// When a self-play game is decided before its end by the rules: the searches' scores (from White's
// view, one per move) make it a win when they stay far to one side, a draw when they stay near zero
// late in the game, and a draw when it grows too long.
#pragma once

#include "learn/data_format.h"

namespace learn {

struct adjudication_rules {
    int win_score = 1000;  // a win: every score of the last win_plies moves beyond this, one side
    int win_plies = 8;
    int quiet_score = 10;  // a draw: every score of the last quiet_plies moves within this ...
    int quiet_plies = 12;
    int quiet_from_ply = 80;  // ... once the game is this many plies long
    int max_plies = 400;      // a draw once the game is this long
};

// What the scores so far decide.
enum class verdict { none, white_wins, black_wins, level_draw, length_draw };

// The result a verdict gives (verdict::none has none).
game_result verdict_result(verdict v);

class adjudicator {
public:
    explicit adjudicator(const adjudication_rules& rules) : rules_(rules) {}
    // Takes the score of the move searched at game ply `game_ply` (plies from the start position).
    verdict observe(int game_ply, int white_score);

private:
    adjudication_rules rules_;
    int white_run_ = 0;  // moves in a row with White beyond win_score
    int black_run_ = 0;
    int quiet_run_ = 0;
};

}  // namespace learn
