// The board, evaluation and perft listings of the UCI mode.
#include "front/uci_inspect.h"

#include <cinttypes>

#include "classic/eval.h"
#include "classic/perft.h"
#include "front/uci_position.h"
#include "play/accumulator.h"
#include "play/eval_weights.h"
#include "play/evaluate.h"
#include "play/network_store.h"
#include "rules/attacks.h"
#include "rules/chars.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/geometry.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/notation.h"
#include "rules/position.h"
#include "rules/variant_rules.h"

namespace {

// A score of White's view as the side to move sees it.
int for_side_to_move(int white_score) { return side == LIGHT ? white_score : -white_score; }

// The line between two ranks of the board.
void print_rank_border(std::FILE* out) {
    // The leading space and plus sit above the space and bar that open each row, and each file
    // adds four characters, the width of a printed square.
    std::fputs(" +", out);
    for (int f = 0; f < FILES; ++f) std::fputs("---+", out);
    std::fputc('\n', out);
}

// The network's score of the position from a fresh accumulator, when a network is in use.
void print_network_score(std::FILE* out) {
    const play::network_weights* w = play::network_in_use();
    // Having no network is a normal state here: it is reported on one line, and nothing below
    // dereferences the null pointer.
    if (w == nullptr) {
        std::fprintf(out, "Network evaluation: no network (none built in or loaded)\n");
        return;
    }
    play::accumulator a;
    // Built from the whole position, so the score does not depend on an accumulator left by a
    // search.
    play::refresh_accumulator(game_position, *w, play::chosen_kernels(), a);
    const int score = play::accumulator_score(*w, play::chosen_kernels(), a, side);
    // The score is already the side to move's, and the same sign flip turns it into White's: with
    // Black to move, 35 prints as 35 and -35.
    std::fprintf(out, "Network evaluation: %d (side to move), %d (white); %s, %s kernels\n", score,
                 for_side_to_move(score), play::network_origin().c_str(), play::chosen_kernels().name);
}

}  // namespace

// The squares come from piece and color, the FEN and the check from game_position, so both must
// describe the same position.
void print_board_and_fen(std::FILE* out) {
    print_rank_border(out);
    for (int row = 0; row < RANKS; ++row) {
        std::fputs(" |", out);
        for (int f = 0; f < FILES; ++f) {
            // Row 0 is the highest rank. On a board of eight by eight, row 6 and file 4 give
            // square 52, printed in the line labelled 2 under the letter e.
            const int s = row * FILES + f;
            const char letter = variant_piece_letter(game_position.variant, piece[s]);
            // The color array decides what is shown: a blank for an empty square, the letter as it
            // is for White, lower case for Black.
            std::fprintf(out, " %c |", color[s] == EMPTY ? ' ' : color[s] == LIGHT ? letter : to_lower(letter));
        }
        std::fprintf(out, " %d\n", RANKS - row);
        print_rank_border(out);
    }
    std::fputs(" ", out);
    for (int f = 0; f < FILES; ++f) std::fprintf(out, "  %c ", 'a' + f);
    std::fputc('\n', out);
    char fen[FEN_TEXT_SIZE];
    write_fen(game_position, fen, sizeof fen);
    std::fprintf(out, "Fen: %s\n", fen);
    std::fprintf(out, "Key: %016" PRIX64 "\n", dynhash);
    std::fprintf(out, "Network: %s, %s kernels\n", play::network_origin().c_str(), play::chosen_kernels().name);
    std::fprintf(out, "In check: %s\n", side_to_move_in_check(game_position) ? "yes" : "no");
}

// The trace's counts times the weights, group by group.
void print_evaluation(std::FILE* out, const char* playing_uses) {
    // The widest window, so no bound is close enough to cut the evaluation short.
    const int classic = evaluate(-INFINITE_SCORE, INFINITE_SCORE);
    std::fprintf(out, "Classic evaluation: %d (side to move), %d (white)\n", classic, for_side_to_move(classic));
    play::eval_trace trace;
    const int playing = play::evaluate_with_trace(game_position, trace);
    std::fprintf(out, "Playing evaluation, white's view in centipawns:\n");
    std::fprintf(out, "%18s %7s %7s\n", "term", "mg", "eg");
    play::score_pair total{0, 0};
    for (int g = 0; g < play::GROUP_COUNT; ++g) {
        play::score_pair sum{0, 0};
        // A group ends where the next one starts, so GROUP_STARTS needs one entry more than there
        // are groups; starts of 0 and 6 would make the first group weights 0 to 5.
        for (int i = play::GROUP_STARTS[g]; i < play::GROUP_STARTS[g + 1]; ++i)
            sum += play::EVAL_WEIGHTS[i] * trace.coefficient[i];
        total += sum;
        std::fprintf(out, "%18s %7d %7d\n", play::GROUP_NAMES[g], sum.mg, sum.eg);
    }
    std::fprintf(out, "%18s %7d %7d\n", "total", total.mg, total.eg);
    // White's figure is blended again from the table's total, while the side to move's is what the
    // evaluation itself returned.
    std::fprintf(out, "Phase %d of %d, endgame scale %d of %d: %d (white), %d (side to move)\n", trace.phase,
                 play::MAX_PHASE, trace.scale, play::SCALE_FULL, play::blend(total, trace.phase, trace.scale),
                 playing);
    print_network_score(out);
    std::fprintf(out, "The playing search uses the %s evaluation\n", playing_uses);
}

// The subtotal of each root move in generation order, as the console's "perft subtotals" counts.
void print_perft(std::FILE* out, int depth) {
    // The root moves go on the shared move stack from here; this mark lets the end of the listing
    // drop them.
    const int first = move_top;
    generate_moves_unscored(game_position);
    // Fixed before the loop, so later changes of move_top do not move its end.
    const int last = move_top;
    uint64_t total = 0;
    for (int i = first; i < last; ++i) {
        const move m = move_stack[i].m;
        // A refused move is neither counted nor taken back.
        if (!makemove(game_position, m)) continue;
        // The root move uses up one ply, so depth must be at least 1; at depth 1 this asks for a
        // perft of 0.
        const uint64_t n = perft(depth - 1, PERFT_PLAIN, 0);
        takeback(game_position);
        std::fprintf(out, "%s: %" PRIu64 "\n", uci_move_text(m), n);
        total += n;
    }
    move_top = first;
    std::fprintf(out, "Nodes searched: %" PRIu64 "\n", total);
}
