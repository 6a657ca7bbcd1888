// Making and taking back moves and passes, with the legality test after a move.
#pragma once

#include <cstdint>

#include "rules/position.h"
#include "rules/types.h"

// The square a pawn just skipped, if a pawn of the side now to move can take en passant there.
int ep_capturable(const position& pos, int square);
// The position key that playing move m would give, computed without playing it (to load its
// hash bucket early).
uint64_t key_after_move(const position& pos, move m);
// Plays a generated move; returns 0 and leaves the position unchanged when it is illegal.
int makemove(position& pos, move m);
// Leaves the piece lists as making m and taking it back would: takeback appends a captured piece
// (or a pawn captured en passant, or a promoting pawn) to its list again, so it trades slots with
// the list's last entry. The order of the lists steers the order of generation.
void reorder_lists_as_made(position& pos, move m);
// Undoes the last recorded move (or pass).
void takeback(position& pos);
// Whether makemove accepts the generated move m: it is made and at once taken back.
bool is_legal_here(position& pos, move m);
// Passes the turn, recording what unmake_null_move restores.
void make_null_move(position& pos);
// Takes back a pass.
void unmake_null_move(position& pos);
// Debug hooks called around makemove and takeback; they do nothing.
void check_hook_move(const char* label, move m);
void check_hook(const char* label);
