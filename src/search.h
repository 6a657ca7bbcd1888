// The computer's move: think driver and clock, alpha-beta and quiescence search,
// move picking, static exchange evaluation, killers, history and the table reset.
#pragma once

#include <cstdint>

#include "board.h"
#include "types.h"

// ---------------------------------------------------------------- time control and output

constexpr int PLAY_BY_TIME_DEPTH = 32;
// A fixed depth below one ply would run no iteration and find no move; "sd" refuses it.
constexpr int MIN_SEARCH_DEPTH = 1;
constexpr int UNLIMITED_MOVE_TIME_MS = 33554432;
constexpr int NODES_PER_TIME_CHECK = 1024;

constexpr int OUTPUT_NONE = 0;
constexpr int OUTPUT_CONSOLE = 1;
constexpr int OUTPUT_XBOARD = 2;

extern int clock_ms;
extern int move_time_ms;
extern int depth_limit;
extern int start_ms;
extern int stop_ms;
extern int nodes;
extern int output_mode;
extern int time_up;
extern int ms_accurate;

int get_ms();
// The clock that get_ms reads: the wall clock in milliseconds as a wrapping 32-bit value. The
// fuzzing harness installs a simulated clock, so that every search there ends after little work.
extern int (*read_clock_ms)();
int elapsed_ms();
void check_time();
void think();
void think_by_search();
// Plays the move think chose, searching instead when it was a book move that leaves the own king
// attacked (a book line can hold one); returns the move played, 0 when there is none.
move play_chosen_move();
void print_search_line(int depth, int score, int final);

// ---------------------------------------------------------------- search

constexpr int MAX_PLY = 32;
constexpr int MAX_SEARCH_PLY = 31;
constexpr int LAST_SEARCH_GAME_PLY = GAME_HISTORY_SIZE - 1;
constexpr int NULL_MOVE_REDUCTION = 3;

extern move pv[MAX_PLY][MAX_PLY];
extern int pv_length[MAX_PLY];
extern int follow_pv;

int search(int alpha, int beta, int depth, int root);
int quiesce(int alpha, int beta);
int pick_best_move(int start, int end);
void mark_pv_move(int first, int last);
void mark_pv_and_hash_move(int first, int last, move hash_move);

// ---------------------------------------------------------------- static exchange evaluation

constexpr int ATTACKER_SLOTS = 16;

extern int attackers[2][ATTACKER_SLOTS];
extern int attacker_count[2];
extern int victim_value;

int see(move m);
void collect_attackers(int square);
int pick_least_attacker(int s, int start);

// ---------------------------------------------------------------- killers, history, reset

extern move killer1[GAME_HISTORY_SIZE];
extern move killer2[GAME_HISTORY_SIZE];
extern int historyheuristic[2][PIECE_KINDS][SQUARES];

void store_killer(move m);
void reset_tables();
