// Shared set-up for unit tests: the engine's tables, keys and start position, made once.
#pragma once

#include <string>

// Runs the engine's start-up work (tables, keys, start position) once per test process.
void init_engine_once();

// Returns every global to its start-up value and runs the start-up work again: the hash tables are
// allocated once per process and cleared here, so a test can begin from a fresh engine.
void restart_engine();

// Sets up a position from FEN text, silencing the set-up messages.
void set_position(const std::string& fen);

// The generated move that coordinate text names in the current position (0 when none).
int find_move(const char* text);

// Plays a move given as text; returns makemove's answer (0 also when no such move exists).
int play_text_move(const char* text);

// Runs f with standard output captured, and returns what it printed.
template <typename F>
std::string capture_output(F f);

#include "engine_setup_impl.h"
