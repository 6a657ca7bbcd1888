// The search's output lines: the console table rows and the xboard thinking lines.
#pragma once

#include "rules/types.h"

constexpr int OUTPUT_NONE = 0;
constexpr int OUTPUT_CONSOLE = 1;
constexpr int OUTPUT_XBOARD = 2;
// Each finished iteration is handed to iteration_report (the UCI mode's info lines).
constexpr int OUTPUT_REPORT = 3;

extern int output_mode;
// Receives each finished iteration under OUTPUT_REPORT: depth, score and principal variation.
extern void (*iteration_report)(int depth, int score, const move* line, int length);

// No search output, as the process starts.
void reset_search_lines_state();

// One line for an iteration's result or a new best root move, with its principal variation.
void print_search_line(int depth, int score, int final, const move* line, int length);
