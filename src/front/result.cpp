// Announces mate, stalemate, repetition and fifty-move draws after a move in play.
#include "front/result.h"

#include <cstdio>

#include "rules/attacks.h"
#include "rules/draws.h"
#include "rules/game_position.h"
#include "rules/legal_moves.h"
#include "rules/position.h"

// Prints the result line in the protocol's words when the game has ended.
void report_result() {
    if (count_legal_moves(game_position) == 0) {
        if (side_in_check(game_position, side))
            std::printf(side == LIGHT ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
        else
            std::printf("1/2-1/2 {Stalemate}\n");
        return;
    }
    if (count_repetitions(game_position) == REPETITION_DRAW_COUNT)
        std::printf("1/2-1/2 {Draw by repetition}\n");
    else if (fifty_count >= FIFTY_MOVE_LIMIT)
        std::printf("1/2-1/2 {Draw by fifty move rule}\n");
}
