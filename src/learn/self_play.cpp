// Self-play games of the playing search: a random opening, then a fixed-node search for every move,
// until a rule or the adjudication ends the game.
#include "learn/self_play.h"

#include <cstdlib>
#include <cstring>

#include "common/search_limits.h"
#include "common/search_listener.h"
#include "play/score.h"
#include "play/search.h"
#include "rules/attacks.h"
#include "rules/draws.h"
#include "rules/game_position.h"
#include "rules/legal_moves.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/position.h"
#include "rules/see.h"

namespace learn {

namespace {

// The table of each game's searches; small, since a search sees a few thousand nodes.
constexpr size_t GAME_TABLE_BYTES = size_t{16} << 20;
// Earlier occurrences of a position that make its third one, a draw.
constexpr int THREEFOLD_EARLIER = 2;
// Openings drawn for one game at most; the last is played whatever its score.
constexpr int MAX_OPENING_DRAWS = 100;

// Keeps the principal variation of the last exact report; never stops the search.
class line_listener : public search_listener {
public:
    move line[play::MAX_SEARCH_DEPTH + 1] = {};
    int length = 0;
    void iteration(const search_report& r) override {
        if (r.kind != score_bound::exact) return;
        length = r.pv_length < play::MAX_SEARCH_DEPTH ? r.pv_length : play::MAX_SEARCH_DEPTH;
        std::memcpy(line, r.pv, sizeof(move) * static_cast<size_t>(length));
    }
};

// Neither side can mate: no pawns, and at most one knight or bishop on each side.
bool only_bare_minors() {
    for (int c = LIGHT; c <= DARK; ++c) {
        if (piecelist[c][PAWN].count != 0) return false;
        int pieces = 0;
        for (int p = KNIGHT; p < KING; ++p) pieces += piecelist[c][p].count;
        const int minors = piecelist[c][KNIGHT].count + piecelist[c][BISHOP].count;
        if (pieces > 1 || pieces != minors) return false;
    }
    return true;
}

// Plays `plies` random legal moves from the position set up; false when a side runs out of moves.
bool play_random_opening(int plies, random_source& random) {
    move moves[MAX_POSITION_MOVES];
    for (int i = 0; i < plies; ++i) {
        const int count = legal_moves(game_position, moves);
        if (count == 0) return false;
        makemove(game_position, moves[random.below(count)]);
    }
    return true;
}

// The end of the game by the rules before the move to search, if any.
bool ended_by_rule(game_end& end, game_result& result) {
    if (count_legal_moves(game_position) == 0) {
        const bool mated = side_to_move_in_check(game_position);
        end = mated ? game_end::mate : game_end::stalemate;
        result = !mated ? game_result::draw : side == LIGHT ? game_result::black_wins : game_result::white_wins;
        return true;
    }
    result = game_result::draw;
    if (count_repetitions(game_position) >= THREEFOLD_EARLIER)
        end = game_end::repetition;
    else if (fifty_count >= FIFTY_MOVE_LIMIT)
        end = game_end::fifty_moves;
    else if (only_bare_minors())
        end = game_end::bare_minor;
    else
        return false;
    return true;
}

// Whether the side to move can promote, or capture and win material by the exchange evaluation:
// the position is not quiet, its material about to change.
bool has_winning_capture() {
    const int first = move_top;
    generate_moves_unscored(game_position);
    const int last = move_top;
    bool found = false;
    for (int i = first; i < last && !found; ++i) {
        const move m = move_stack[i].m;
        if (!(move_bits(m) & (MOVE_CAPTURE | MOVE_PROMOTE))) continue;
        if (!(move_bits(m) & MOVE_PROMOTE) && see(game_position, m) <= 0) continue;
        if (makemove(game_position, m)) {
            found = true;
            takeback(game_position);
        }
    }
    move_top = first;
    return found;
}

// Plays the line on the board to its end and writes that position into `fen` when it is quiet:
// the side to move neither in check nor able to win material at once. (A line can end before an
// exchange is over, where the search took a stored score for the rest.) The board is as before on
// return.
bool quiet_end_of_line(const move* line, int length, char* fen) {
    int made = 0;
    while (made < length && makemove(game_position, line[made])) ++made;
    const bool quiet = !side_to_move_in_check(game_position) && !has_winning_capture();
    if (quiet) write_fen_as(game_position, SAMPLE_NOTATION, fen, FEN_TEXT_SIZE);
    while (made-- > 0) takeback(game_position);
    return quiet;
}

}  // namespace

// The worker on the heap (it is large) and a zeroed table.
self_play_engine::self_play_engine()
    : worker_(new play::worker{}), table_memory_(std::aligned_alloc(play::CLUSTER_BYTES, GAME_TABLE_BYTES)) {
    std::memset(table_memory_, 0, GAME_TABLE_BYTES);
    table_.attach(table_memory_, GAME_TABLE_BYTES);
}

// Frees the table and the worker.
self_play_engine::~self_play_engine() {
    table_.attach(nullptr, 0);
    std::free(table_memory_);
    delete worker_;
}

// Draws openings until the first search finds one near level, then searches every move, keeping
// the quiet ends of the lines, until the game ends.
void self_play_engine::play_game(const game_settings& settings, const char* start_fen, random_source& random,
                                 played_game& out, const variant_rules& rules) {
    out.positions.clear();
    out.openings_drawn = 0;
    worker_->evaluation = settings.evaluation;
    search_limits limits;
    limits.nodes = settings.nodes;
    line_listener listener;
    adjudicator judge(settings.adjudication);
    bool first_search = true;
    for (;;) {
        if (first_search) {
            game_position.variant = rules;
            setup_position(game_position, start_fen);
            ++out.openings_drawn;
            const int plies = random.between(settings.opening_min_plies, settings.opening_max_plies);
            if (!play_random_opening(plies, random) || count_legal_moves(game_position) == 0) continue;
            table_.clear();
            play::clear_worker(*worker_);
        }
        if (ended_by_rule(out.end, out.result)) break;
        listener.length = 0;
        const play::search_result found = play::run_search(*worker_, game_position, table_, limits, listener);
        const int white_score = side == LIGHT ? found.score : -found.score;
        if (first_search && std::abs(white_score) > settings.opening_score_limit &&
            out.openings_drawn < MAX_OPENING_DRAWS)
            continue;
        first_search = false;
        kept_position kept;
        if (listener.length > 0 && !play::is_mate_score(found.score) &&
            quiet_end_of_line(listener.line, listener.length, kept.fen)) {
            kept.score = white_score;
            out.positions.push_back(kept);
        }
        const verdict v = judge.observe(game_ply, white_score);
        makemove(game_position, found.best);
        if (v != verdict::none) {
            out.result = verdict_result(v);
            out.end = v == verdict::level_draw    ? game_end::adjudicated_draw
                      : v == verdict::length_draw ? game_end::too_long
                                                  : game_end::adjudicated_win;
            break;
        }
    }
    out.plies = game_ply;
}

}  // namespace learn
