// Test entry point and the engine set-up shared by the unit tests.
#include <gtest/gtest.h>

#include "classic/eval.h"
#include "classic/game_setup.h"
#include "classic/hash.h"
#include "engine_setup.h"
#include "front/engine_state.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/keys.h"
#include "rules/makemove.h"
#include "rules/notation.h"
#include "rules/position.h"

void restart_engine() {
    static bool tables_allocated = false;
    capture_output([] {
        reset_engine_state();
        if (!tables_allocated) {
            set_hash_masks();
            alloc_hash_tables();
            // In memory before any test times a search: the first search would otherwise pay the pages.
            touch_hash_tables();
            tables_allocated = true;
        }
        init_hashpieces();
        setup_start_position();
        compute_full_piece_material();
    });
}

void init_engine_once() {
    static bool done = false;
    if (done) return;
    done = true;
    restart_engine();
}

void set_position(const std::string& fen) {
    init_engine_once();
    capture_output([&] { setfen(fen.c_str()); });
}

int find_move(const char* text) {
    const int index = parse_coord_move(game_position, text);
    return index < 0 ? 0 : move_stack[index].m;
}

int play_text_move(const char* text) {
    const int m = find_move(text);
    return m == 0 ? 0 : makemove(game_position, m);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    init_engine_once();
    return RUN_ALL_TESTS();
}
