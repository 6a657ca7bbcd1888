// Test entry point and the engine set-up shared by the unit tests.
#include <gtest/gtest.h>

#include "engine_setup.h"
#include "eval.h"
#include "fen.h"
#include "board.h"
#include "hash.h"
#include "notation.h"

void init_engine_once() {
    static bool done = false;
    if (done) return;
    done = true;
    capture_output([] {
        set_hash_masks();
        alloc_hash_tables();
        init_hashpieces();
        setup_start_position();
        compute_full_piece_material();
    });
}

void set_position(const std::string& fen) {
    init_engine_once();
    capture_output([&] { setfen(fen.c_str()); });
}

int find_move(const char* text) {
    const int index = parse_coord_move(text);
    return index < 0 ? 0 : move_stack[index].m;
}

int play(const char* text) {
    const int m = find_move(text);
    return m == 0 ? 0 : makemove(m);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    init_engine_once();
    return RUN_ALL_TESTS();
}
