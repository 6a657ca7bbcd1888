// The built-in benchmark.
#pragma once

// Fixes the workload that bench() searches and times.
constexpr const char* BENCH_FEN = "r1q2r2k1/p1p1p3pp/10/5p1p2/2P2P3P/2PC3PK1/P2B1Nc3/1R1Q5R w - -";
constexpr int BENCH_DEPTH = 8;
// Must be at least 1: bench() reads times[0].
constexpr int BENCH_RUNS = 3;

void bench();
