// Shared set-up for unit tests: the engine's tables, keys and start position, made once.
#pragma once

#include <string>

// Runs the engine's start-up work (tables, keys, start position) once per test process.
void init_engine_once();

// Sets up a position from FEN text, silencing the set-up messages.
void set_position(const std::string& fen);

// Runs f with standard output captured, and returns what it printed.
template <typename F>
std::string capture_output(F f);

#include "engine_setup_impl.h"
