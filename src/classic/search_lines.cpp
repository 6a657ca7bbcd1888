// Search lines in the form of the current output mode.
#include "classic/search_lines.h"

#include <cstdio>

#include "classic/time_control.h"
#include "rules/notation.h"

int output_mode;
void (*iteration_report)(int depth, int score, const move* line, int length) = nullptr;

// The console table row or the xboard thinking line: depth, score, time in hundredths, nodes and the line.
void print_search_line(int depth, int score, int final, const move* line, int length) {
    if (output_mode == OUTPUT_REPORT) {
        if (final && iteration_report != nullptr) iteration_report(depth, score, line, length);
        return;
    }
    if (output_mode != OUTPUT_CONSOLE && output_mode != OUTPUT_XBOARD) return;
    const int hundredths = elapsed_ms() / MS_PER_CENTISECOND;
    if (output_mode == OUTPUT_CONSOLE)
        std::printf("%2d%c %6d %9d  %5d ", depth, final ? '*' : ' ', hundredths, nodes, score);
    else
        std::printf("%d %d %d %d", depth, score, hundredths, nodes);
    for (int j = 0; j < length; ++j) std::printf(" %s", move_to_text(line[j]));
    std::printf("\n");
    std::fflush(stdout);
}

// Output off, nobody receiving reports.
void reset_search_lines_state() {
    output_mode = OUTPUT_NONE;
    iteration_report = nullptr;
}
