// Perft: counting the legal move paths of a given depth, with subtotals, lines or mates printed.
#pragma once

#include <cstdint>

constexpr int PERFT_PLAIN = 0;
constexpr int PERFT_SUBTOTALS = 1;
constexpr int PERFT_LINES = 2;
constexpr int PERFT_MATES = 4;

// Counts the legal move paths of exactly `depth` plies, printing what `mode` asks for.
uint64_t perft(int depth, int mode, int root);
