// The terms of the playing evaluation, each computed for one side with the board seen from that side.
#include "play/evaluate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "play/eval_weights.h"
#include "play/score.h"
#include "rules/position.h"

namespace play {

namespace {

// ---------------------------------------------------------------- square sets of files and ranks

constexpr square_set BOARD_SET = (static_cast<square_set>(1) << SQUARES) - 1;

inline constexpr std::array<square_set, FILES> file_sets = [] {
    std::array<square_set, FILES> t{};
    for (int s = 0; s < SQUARES; ++s) t[s % FILES] |= static_cast<square_set>(1) << s;
    return t;
}();

// The files beside each file.
inline constexpr std::array<square_set, FILES> adjacent_file_sets = [] {
    std::array<square_set, FILES> t{};
    for (int f = 0; f < FILES; ++f) {
        if (f > 0) t[f] |= file_sets[f - 1];
        if (f < FILES - 1) t[f] |= file_sets[f + 1];
    }
    return t;
}();

// A square's rank counted from side c's first rank (0) to its last (7).
constexpr int relative_rank(int c, int s) { return c == LIGHT ? RANKS - 1 - s / FILES : s / FILES; }
// The square seen from side c: White's squares as they are, Black's mirrored top to bottom.
constexpr int relative_square(int c, int s) { return c == LIGHT ? s : (RANKS - 1 - s / FILES) * FILES + s % FILES; }
// One step towards side c's last rank.
constexpr int forward_step(int c) { return c == LIGHT ? -FILES : FILES; }

// The squares ahead of each square on its file, for each side.
inline constexpr std::array<std::array<square_set, SQUARES>, 2> forward_file = [] {
    std::array<std::array<square_set, SQUARES>, 2> t{};
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < SQUARES; ++s)
            for (int x = s + forward_step(c); x >= 0 && x < SQUARES; x += forward_step(c))
                t[c][s] |= static_cast<square_set>(1) << x;
    return t;
}();

// The squares ahead of each square on its file and the files beside it: where an enemy pawn stops
// a pawn from being passed.
inline constexpr std::array<std::array<square_set, SQUARES>, 2> passed_span = [] {
    std::array<std::array<square_set, SQUARES>, 2> t{};
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < SQUARES; ++s) {
            square_set span = forward_file[c][s];
            if (s % FILES > 0) span |= forward_file[c][s - 1];
            if (s % FILES < FILES - 1) span |= forward_file[c][s + 1];
            t[c][s] = span;
        }
    return t;
}();

// The squares of the rank of each square and of the ranks behind it (for side c) on the files beside
// it: where an own pawn can still support it.
inline constexpr std::array<std::array<square_set, SQUARES>, 2> support_span = [] {
    std::array<std::array<square_set, SQUARES>, 2> t{};
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < SQUARES; ++s) {
            const square_set ahead = passed_span[c][s] & ~forward_file[c][s];
            t[c][s] = adjacent_file_sets[s % FILES] & ~ahead;
        }
    return t;
}();

// The squares side c's pawns attack.
inline square_set pawn_attacks(int c, square_set pawns) {
    const square_set not_a = pawns & ~file_sets[0];
    const square_set not_j = pawns & ~file_sets[FILES - 1];
    if (c == LIGHT) return (not_a >> (FILES + 1)) | (not_j >> (FILES - 1));
    return ((not_a << (FILES - 1)) | (not_j << (FILES + 1))) & BOARD_SET;
}

// The squares a slider on s reaches along ray `dir` with `pieces` occupied: up to and with the first piece.
inline square_set ray_attacks(int dir, int s, square_set pieces) {
    square_set ray = ray_sets[dir][s];
    const square_set blockers = pieces & ray;
    if (blockers != 0) ray &= ~ray_sets[dir][nearest_on_ray(blockers, dir)];
    return ray;
}

// The squares a piece of kind p (no pawn) on s attacks with `pieces` occupied.
inline square_set piece_attacks(int p, int s, square_set pieces) {
    square_set a = 0;
    if (p == KING) return king_sets[s];
    if (jumps_like_knight(p)) a |= knight_sets[s];
    if (moves_along_lines(p))
        for (int dir = 0; dir < FIRST_DIAGONAL_DIRECTION; ++dir) a |= ray_attacks(dir, s, pieces);
    if (moves_diagonally(p))
        for (int dir = FIRST_DIAGONAL_DIRECTION; dir < RAY_DIRECTIONS; ++dir) a |= ray_attacks(dir, s, pieces);
    return a;
}

// King distance between two squares.
inline int distance(int a, int b) {
    return std::max(std::abs(a / FILES - b / FILES), std::abs(a % FILES - b % FILES));
}

// The pawns of each side as square sets.
struct pawn_sets {
    square_set of[2];
};

inline pawn_sets read_pawns() {
    pawn_sets p{{0, 0}};
    for (int c = 0; c < 2; ++c) {
        const piece_list& l = piecelist[c][PAWN];
        for (int i = 0; i < l.count; ++i) p.of[c] |= square_bit(l.squares[i]);
    }
    return p;
}

// ---------------------------------------------------------------- the evaluator

// Sums weights times counts as White's total less Black's; with TRACE it also records the counts.
template <bool TRACE>
struct term_sum {
    score_pair total{0, 0};
    eval_trace* trace = nullptr;

    // Adds `count` times weight `index` for side c.
    void add(int c, int index, int count = 1) {
        const score_pair w = EVAL_WEIGHTS[index];
        if (c == LIGHT)
            total += w * count;
        else
            total = total - w * count;
        if constexpr (TRACE) trace->coefficient[index] = static_cast<int16_t>(trace->coefficient[index] + (c == LIGHT ? count : -count));
    }
};

// Doubled, isolated, backward, connected and passed pawns of side c; the passed ones into `passed`.
template <bool TRACE>
void pawn_structure(term_sum<TRACE>& sum, int c, const pawn_sets& pawns, square_set& passed) {
    const square_set own = pawns.of[c];
    const square_set enemy = pawns.of[c ^ 1];
    const square_set enemy_attacks = pawn_attacks(c ^ 1, enemy);
    const piece_list& l = piecelist[c][PAWN];
    for (int i = 0; i < l.count; ++i) {
        const int s = l.squares[i];
        const int f = s % FILES;
        const int r = relative_rank(c, s);
        const bool doubled = (forward_file[c][s] & own) != 0;
        const bool isolated = (adjacent_file_sets[f] & own) == 0;
        const square_set beside = adjacent_file_sets[f] & own;
        const bool supported = (pawn_attacks(c, own) & square_bit(s)) != 0;
        const bool phalanx = (beside & (static_cast<square_set>(0x3ff) << (s / FILES * FILES))) != 0;
        if (doubled) sum.add(c, param_index(GROUP_PAWN_DOUBLED));
        if (isolated) sum.add(c, param_index(GROUP_PAWN_ISOLATED));
        if (supported || phalanx) sum.add(c, param_index(GROUP_PAWN_CONNECTED, r));
        const int stop = s + forward_step(c);
        if (!isolated && !supported && !phalanx && (support_span[c][s] & own) == 0 && stop >= 0 && stop < SQUARES &&
            (enemy_attacks & square_bit(stop)))
            sum.add(c, param_index(GROUP_PAWN_BACKWARD));
        if (!doubled && (passed_span[c][s] & enemy) == 0) {
            sum.add(c, param_index(GROUP_PASSED, r));
            passed |= square_bit(s);
        }
    }
}

// The parts of a passed pawn's worth that depend on the pieces: a free path, and the kings' distance
// to the square ahead of it.
template <bool TRACE>
void passed_pawn_race(term_sum<TRACE>& sum, int c, square_set passed) {
    for (square_set x = passed; x != 0; x &= x - 1) {
        const int s = lowest_square(x);
        const int r = relative_rank(c, s);
        const int stop = s + forward_step(c);
        if ((forward_file[c][s] & occupied) == 0) sum.add(c, param_index(GROUP_PASSED_FREE, r));
        if (stop < 0 || stop >= SQUARES) continue;
        if (king_square[c] != NO_SQUARE) sum.add(c, param_index(GROUP_PASSED_OWN_KING, r), distance(king_square[c], stop));
        if (king_square[c ^ 1] != NO_SQUARE)
            sum.add(c, param_index(GROUP_PASSED_ENEMY_KING, r), distance(king_square[c ^ 1], stop));
    }
}

// The own king's pawn shelter and the enemy's pawn storm on its file and the files beside it: the
// ranks from the king to the nearest pawn of each side ahead of it on each file (0: none).
template <bool TRACE>
void king_shelter(term_sum<TRACE>& sum, int c, const pawn_sets& pawns) {
    const int k = king_square[c];
    if (k == NO_SQUARE) return;
    const int row = k / FILES;
    // Ahead of the king for side c: the rows towards its last rank.
    const square_set one = 1;
    const square_set ahead = c == LIGHT ? (one << (row * FILES)) - 1 : BOARD_SET & ~((one << ((row + 1) * FILES)) - 1);
    auto distance_ahead = [&](square_set on_file) {
        if (on_file == 0) return 0;
        const int s = c == LIGHT ? highest_square(on_file) : lowest_square(on_file);
        return std::abs(s / FILES - row);
    };
    const int kf = k % FILES;
    for (int f = std::max(0, kf - 1); f <= std::min(FILES - 1, kf + 1); ++f) {
        const square_set file_ahead = file_sets[f] & ahead;
        sum.add(c, param_index(GROUP_SHELTER, distance_ahead(pawns.of[c] & file_ahead)));
        sum.add(c, param_index(GROUP_STORM, distance_ahead(pawns.of[c ^ 1] & file_ahead)));
    }
}

// Material, squares, mobility, files, the seventh rank, pawn threats and the attack on the enemy king
// of side c's pieces.
template <bool TRACE>
void pieces(term_sum<TRACE>& sum, int c, const pawn_sets& pawns) {
    const square_set enemy_pawn_attacks = pawn_attacks(c ^ 1, pawns.of[c ^ 1]);
    const square_set mobility_area = ~color_sets[c] & ~enemy_pawn_attacks & BOARD_SET;
    const square_set own_pawn_attacks = pawn_attacks(c, pawns.of[c]);
    const int enemy_king = king_square[c ^ 1];
    const square_set king_zone = enemy_king != NO_SQUARE ? king_sets[enemy_king] | square_bit(enemy_king) : 0;
    for (int p = PAWN; p < PIECE_KINDS; ++p) {
        const piece_list& l = piecelist[c][p];
        if (l.count == 0) continue;
        sum.add(c, param_index(GROUP_MATERIAL, p), l.count);
        for (int i = 0; i < l.count; ++i) {
            const int s = l.squares[i];
            sum.add(c, param_index(GROUP_SQUARE, p * SQUARES + relative_square(c, s)));
            if (p == PAWN) continue;
            const square_set attacks = piece_attacks(p, s, occupied);
            sum.add(c, param_index(GROUP_MOBILITY, MOBILITY_STARTS[p] + count_squares(attacks & mobility_area)));
            if (p != KING && (attacks & king_zone)) {
                sum.add(c, param_index(GROUP_KING_ATTACKERS, p));
                sum.add(c, param_index(GROUP_KING_ZONE_HITS, p), count_squares(attacks & king_zone));
            }
            if (moves_along_lines(p)) {
                const square_set file = file_sets[s % FILES];
                if ((file & (pawns.of[LIGHT] | pawns.of[DARK])) == 0)
                    sum.add(c, param_index(GROUP_OPEN_FILE, p));
                else if ((file & pawns.of[c]) == 0)
                    sum.add(c, param_index(GROUP_HALF_OPEN_FILE, p));
                if (relative_rank(c, s) == RANKS - 2) sum.add(c, param_index(GROUP_SEVENTH_RANK, p));
            }
        }
    }
    if (piecelist[c][BISHOP].count >= 2) sum.add(c, param_index(GROUP_BISHOP_PAIR));
    // Enemy pieces the own pawns attack, by kind.
    for (square_set x = own_pawn_attacks & color_sets[c ^ 1] & ~pawns.of[c ^ 1]; x != 0; x &= x - 1) {
        const int s = lowest_square(x);
        sum.add(c, param_index(GROUP_PAWN_THREAT, piece[s]));
    }
}

// The game phase from the pieces left.
int game_phase() {
    int phase = 0;
    for (int c = 0; c < 2; ++c)
        for (int p = KNIGHT; p < KING; ++p) phase += PHASE_WEIGHTS[p] * piecelist[c][p].count;
    return std::min(phase, MAX_PHASE);
}

// The non-pawn material of side c, by the fixed piece values.
int piece_worth(int c) {
    int worth = 0;
    for (int p = KNIGHT; p < KING; ++p) worth += piece_value[p] * piecelist[c][p].count;
    return worth;
}

// How much of the endgame score the side ahead (by `eg`) can win: none with a lone minor piece and no
// pawns, a quarter without pawns and less than a rook up, half with opposite-coloured bishops alone.
int endgame_scale(int eg) {
    const int strong = eg >= 0 ? LIGHT : DARK;
    const int weak = strong ^ 1;
    const int strong_worth = piece_worth(strong);
    const int weak_worth = piece_worth(weak);
    if (piecelist[strong][PAWN].count == 0) {
        if (strong_worth <= piece_value[BISHOP]) return 0;
        if (strong_worth - weak_worth < piece_value[ROOK]) return SCALE_FULL / 4;
    }
    const bool only_bishops = strong_worth == piece_value[BISHOP] && weak_worth == piece_value[BISHOP] &&
                              piecelist[strong][BISHOP].count == 1 && piecelist[weak][BISHOP].count == 1;
    if (only_bishops) {
        const int a = piecelist[strong][BISHOP].squares[0];
        const int b = piecelist[weak][BISHOP].squares[0];
        if (((a / FILES + a % FILES) & 1) != ((b / FILES + b % FILES) & 1)) return SCALE_FULL / 2;
    }
    return SCALE_FULL;
}

// The whole evaluation from White's view, the pawn structure already in `sum`, the passed pawns in `passed`.
template <bool TRACE>
int evaluate_white(term_sum<TRACE>& sum, const pawn_sets& pawns, const square_set passed[2], int* phase_out,
                   int* scale_out) {
    for (int c = 0; c < 2; ++c) {
        pieces(sum, c, pawns);
        king_shelter(sum, c, pawns);
        passed_pawn_race(sum, c, passed[c]);
    }
    sum.add(side, param_index(GROUP_TEMPO));
    const int phase = game_phase();
    const int scale = endgame_scale(sum.total.eg);
    *phase_out = phase;
    *scale_out = scale;
    return blend(sum.total, phase, scale);
}

// The score from the side to move's view, clamped below the mate scores.
inline int from_side_to_move(int white) {
    const int v = side == LIGHT ? white : -white;
    return std::clamp(v, -SCORE_EVAL_BOUND, SCORE_EVAL_BOUND);
}

}  // namespace

// Empties every entry.
void pawn_cache::clear() { std::memset(static_cast<void*>(entries), 0, sizeof entries); }

// Middle game and endgame blended by the phase, the endgame part scaled.
int blend(score_pair total, int phase, int scale) {
    const long long eg = static_cast<long long>(total.eg) * scale / SCALE_FULL;
    return static_cast<int>((static_cast<long long>(total.mg) * phase + eg * (MAX_PHASE - phase)) / MAX_PHASE);
}

// The pawn structure from the cache when it holds this one, else computed and stored.
int evaluate_position(pawn_cache& cache) {
    const pawn_sets pawns = read_pawns();
    pawn_entry& e = cache.entries[pawn_dynhash & (PAWN_CACHE_ENTRIES - 1)];
    if (e.key != pawn_dynhash || pawn_dynhash == 0) {
        term_sum<false> pawn_sum;
        square_set passed[2] = {0, 0};
        for (int c = 0; c < 2; ++c) pawn_structure(pawn_sum, c, pawns, passed[c]);
        e.key = pawn_dynhash;
        e.score = pawn_sum.total;
        e.passed[LIGHT] = passed[LIGHT];
        e.passed[DARK] = passed[DARK];
    }
    term_sum<false> sum;
    sum.total = e.score;
    int phase = 0;
    int scale = 0;
    return from_side_to_move(evaluate_white(sum, pawns, e.passed, &phase, &scale));
}

// Every term computed afresh, its counts recorded.
int evaluate_with_trace(eval_trace& trace) {
    std::memset(&trace, 0, sizeof trace);
    const pawn_sets pawns = read_pawns();
    term_sum<true> sum;
    sum.trace = &trace;
    square_set passed[2] = {0, 0};
    for (int c = 0; c < 2; ++c) pawn_structure(sum, c, pawns, passed[c]);
    return from_side_to_move(evaluate_white(sum, pawns, passed, &trace.phase, &trace.scale));
}

}  // namespace play
