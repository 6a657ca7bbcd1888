// Static evaluation and the pawn-structure cache.
#pragma once

#include "rules/types.h"

constexpr int LAZY_MARGIN = 150;
constexpr int ENDGAME_MATERIAL = 1200;

extern int full_piece_material;

void compute_full_piece_material();
// The evaluation state as the process starts: no full piece material computed.
void reset_eval_state();
int evaluate(int alpha, int beta);

int king_tropism(int a, int b);
int rook_king_file_bonus(int a, int b);
int light_pawn_score(int sq);
int dark_pawn_score(int sq);
int light_file_shelter(int file);
int dark_file_shelter(int file);
int light_king_score(int sq);
int dark_king_score(int sq);

int probe_pawn_hash(int& light, int& dark);
void store_pawn_hash(int light, int dark);
