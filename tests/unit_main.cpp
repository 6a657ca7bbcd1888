// Test entry point and the engine set-up shared by the unit tests.
#include <gtest/gtest.h>

#include "engine_setup.h"
#include "eval.h"
#include "fen.h"
#include "hash.h"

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

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    init_engine_once();
    return RUN_ALL_TESTS();
}
