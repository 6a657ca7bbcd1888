// Search lines as reports, and the two listeners that print them for the console and for xboard.
#include "classic/search_lines.h"

#include <cstdio>

#include "classic/time_control.h"
#include "rules/notation.h"

namespace {

// The moves of a line, each after a blank, then the line end; sent at once.
void print_moves(const search_report& r) {
    for (int j = 0; j < r.pv_length; ++j) std::printf(" %s", move_to_text(r.pv[j]));
    std::printf("\n");
    std::fflush(stdout);
}

// Depth with a mark, time in hundredths, nodes, score and the line.
void print_table_row(const search_report& r, char mark) {
    std::printf("%2d%c %6d %9d  %5d ", r.depth, mark, r.time_ms / MS_PER_CENTISECOND, static_cast<int>(r.nodes), r.score);
    print_moves(r);
}

// Depth, score, time in hundredths, nodes and the line.
void print_thinking_line(const search_report& r) {
    std::printf("%d %d %d %d", r.depth, r.score, r.time_ms / MS_PER_CENTISECOND, static_cast<int>(r.nodes));
    print_moves(r);
}

class console_table : public search_listener {
public:
    void search_started() override { std::printf("ply   time     nodes  score  pv\n"); }
    void iteration(const search_report& r) override { print_table_row(r, '*'); }
    void best_move_changed(const search_report& r) override { print_table_row(r, ' '); }
};

class xboard_thinking : public search_listener {
public:
    void iteration(const search_report& r) override { print_thinking_line(r); }
    void best_move_changed(const search_report& r) override { print_thinking_line(r); }
};

}  // namespace

// Mate in moves: positive when the side to move mates, negative when it is mated.
int mate_moves_of(int score) {
    if (score > MATE_BOUND) return (MATE_SCORE - score + 1) / 2;
    if (score < -MATE_BOUND) return -((MATE_SCORE + score) / 2);
    return 0;
}

// The report of one line, handed to the listener as a finished iteration or a new best move.
void print_search_line(int depth, int score, int final, const move* line, int length) {
    if (search_output == nullptr) return;
    search_report r{};
    r.depth = depth;
    r.sel_depth = depth;
    r.multipv = 1;
    r.score = score;
    r.mate_moves = mate_moves_of(score);
    r.kind = score_bound::exact;
    r.nodes = static_cast<uint32_t>(nodes);
    r.time_ms = elapsed_ms();
    r.pv = line;
    r.pv_length = length;
    if (final)
        search_output->iteration(r);
    else
        search_output->best_move_changed(r);
}

search_listener& console_table_lines() {
    static console_table lines;
    return lines;
}

search_listener& xboard_thinking_lines() {
    static xboard_thinking lines;
    return lines;
}
