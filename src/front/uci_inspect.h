// The UCI mode's commands for people and test tools, beside the protocol: "d" (the board and its
// FEN), "eval" (the static scores, the playing evaluation term by term) and "go perft N" (the move
// paths, per root move). They print plain lines after the command and nothing else.
#pragma once

#include <cstdio>

constexpr int MAX_UCI_PERFT_DEPTH = 15;

// The board, rank 8 on top, then the FEN, the key, the network and kernels in use, and whether the
// side to move is in check.
void print_board_and_fen(std::FILE* out);
// The classic evaluation's score, then per group of the playing evaluation the middle-game and
// endgame sums of weight times count and the blended total; `playing_uses` names the evaluation the
// playing search uses now.
void print_evaluation(std::FILE* out, const char* playing_uses);
// Each legal move with the paths of `depth` plies that start with it, then "Nodes searched: N".
void print_perft(std::FILE* out, int depth);
