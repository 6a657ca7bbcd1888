// The process's game position and the large stack its moves are generated into.
#include "rules/game_position.h"

move_entry game_move_stack[MOVE_STACK_SIZE];

namespace {

// An empty position that generates into the game's stack.
position empty_game_position() {
    position p{};
    p.move_stack = game_move_stack;
    return p;
}

}  // namespace

position game_position = empty_game_position();
