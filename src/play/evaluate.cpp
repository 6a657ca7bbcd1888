// The terms of the playing evaluation, each computed for one side with the board seen from that side.
#include "play/evaluate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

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

// A square's rank counted from side c's first rank (0) to its last (7), and the square seen from
// side c (White's squares as they are, Black's mirrored top to bottom), by table.
inline constexpr std::array<std::array<int8_t, SQUARES>, 2> relative_ranks = [] {
    std::array<std::array<int8_t, SQUARES>, 2> t{};
    for (int s = 0; s < SQUARES; ++s) {
        t[LIGHT][s] = static_cast<int8_t>(RANKS - 1 - s / FILES);
        t[DARK][s] = static_cast<int8_t>(s / FILES);
    }
    return t;
}();
inline constexpr std::array<std::array<int8_t, SQUARES>, 2> relative_squares = [] {
    std::array<std::array<int8_t, SQUARES>, 2> t{};
    for (int s = 0; s < SQUARES; ++s) {
        t[LIGHT][s] = static_cast<int8_t>(s);
        t[DARK][s] = static_cast<int8_t>((RANKS - 1 - s / FILES) * FILES + s % FILES);
    }
    return t;
}();
constexpr int relative_rank(int c, int s) { return relative_ranks[c][s]; }
constexpr int relative_square(int c, int s) { return relative_squares[c][s]; }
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

// The squares a piece of kind P (no pawn) on s attacks with `pieces` occupied.
template <int P>
[[gnu::always_inline]] inline square_set piece_attacks(int s, square_set pieces) {
    if constexpr (P == KING) return king_sets[s];
    square_set a = 0;
    if constexpr (jumps_like_knight(P)) a |= knight_sets[s];
    if constexpr (moves_along_lines(P))
        for (int dir = 0; dir < FIRST_DIAGONAL_DIRECTION; ++dir) a |= ray_attacks(dir, s, pieces);
    if constexpr (moves_diagonally(P))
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

inline pawn_sets read_pawns(const position& pos) {
    pawn_sets p{{0, 0}};
    for (int c = 0; c < 2; ++c) {
        const piece_list& l = pos.piecelist[c][PAWN];
        for (int i = 0; i < l.count; ++i) p.of[c] |= square_bit(l.squares[i]);
    }
    return p;
}

// ---------------------------------------------------------------- the evaluator

// Sums weights times counts as White's total less Black's; with TRACE it also records the counts.
template <bool TRACE>
struct term_sum {
    score_pair side_total[2] = {{0, 0}, {0, 0}};
    eval_trace* trace = nullptr;

    // White's total less Black's.
    score_pair total() const { return side_total[LIGHT] - side_total[DARK]; }

    // Adds `count` times weight `index` for side c.
    void add(int c, int index, int count = 1) {
        side_total[c] += EVAL_WEIGHTS[index] * count;
        if constexpr (TRACE) trace->coefficient[index] = static_cast<int16_t>(trace->coefficient[index] + (c == LIGHT ? count : -count));
    }
};

// Doubled, isolated, backward, connected and passed pawns of side c; the passed ones into `passed`.
template <bool TRACE>
void pawn_structure(const position& pos, term_sum<TRACE>& sum, int c, const pawn_sets& pawns, square_set& passed) {
    const square_set own = pawns.of[c];
    const square_set enemy = pawns.of[c ^ 1];
    const square_set enemy_attacks = pawn_attacks(c ^ 1, enemy);
    const piece_list& l = pos.piecelist[c][PAWN];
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
void passed_pawn_race(const position& pos, term_sum<TRACE>& sum, int c, square_set passed) {
    for (square_set x = passed; x != 0; x &= x - 1) {
        const int s = lowest_square(x);
        const int r = relative_rank(c, s);
        const int stop = s + forward_step(c);
        if ((forward_file[c][s] & pos.occupied) == 0) sum.add(c, param_index(GROUP_PASSED_FREE, r));
        if (stop < 0 || stop >= SQUARES) continue;
        if (pos.king_square[c] != NO_SQUARE)
            sum.add(c, param_index(GROUP_PASSED_OWN_KING, r), distance(pos.king_square[c], stop));
        if (pos.king_square[c ^ 1] != NO_SQUARE)
            sum.add(c, param_index(GROUP_PASSED_ENEMY_KING, r), distance(pos.king_square[c ^ 1], stop));
    }
}

// The own king's pawn shelter and the enemy's pawn storm on its file and the files beside it: the
// ranks from the king to the nearest pawn of each side ahead of it on each file (0: none).
template <bool TRACE>
void king_shelter(const position& pos, term_sum<TRACE>& sum, int c, const pawn_sets& pawns) {
    const int k = pos.king_square[c];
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

// What the terms of side c's pieces need to know of the board, found once per side.
struct piece_context {
    square_set mobility_area;  // not own pieces, not attacked by enemy pawns
    square_set king_zone;      // the enemy king's square and those around it
    square_set all_pawns;
    square_set own_pawns;
};

// Material and squares of side c's pieces of kind P.
template <bool TRACE, int P>
[[gnu::always_inline]] inline void kind_placement_terms(const position& pos, term_sum<TRACE>& sum, int c) {
    const piece_list& l = pos.piecelist[c][P];
    if (l.count == 0) return;
    sum.add(c, param_index(GROUP_MATERIAL, P), l.count);
    for (int i = 0; i < l.count; ++i) sum.add(c, param_index(GROUP_SQUARE, P * SQUARES + relative_square(c, l.squares[i])));
}

// Mobility, files, the seventh rank and the attack on the enemy king of side c's pieces of kind P.
template <bool TRACE, int P>
[[gnu::always_inline]] inline void kind_attack_terms(const position& pos, term_sum<TRACE>& sum, int c,
                                                     const piece_context& x) {
    const piece_list& l = pos.piecelist[c][P];
    for (int i = 0; i < l.count; ++i) {
        const int s = l.squares[i];
        const square_set attacks = piece_attacks<P>(s, pos.occupied);
        sum.add(c, param_index(GROUP_MOBILITY, MOBILITY_STARTS[P] + count_squares(attacks & x.mobility_area)));
        if (P != KING && (attacks & x.king_zone)) {
            sum.add(c, param_index(GROUP_KING_ATTACKERS, P));
            sum.add(c, param_index(GROUP_KING_ZONE_HITS, P), count_squares(attacks & x.king_zone));
        }
        if constexpr (moves_along_lines(P)) {
            const square_set file = file_sets[square_col[s]];
            if ((file & x.all_pawns) == 0)
                sum.add(c, param_index(GROUP_OPEN_FILE, P));
            else if ((file & x.own_pawns) == 0)
                sum.add(c, param_index(GROUP_HALF_OPEN_FILE, P));
            if (relative_rank(c, s) == RANKS - 2) sum.add(c, param_index(GROUP_SEVENTH_RANK, P));
        }
    }
}

// Side c's pieces of every kind P...: material and squares.
template <bool TRACE, int... P>
inline void all_placement_terms(const position& pos, term_sum<TRACE>& sum, int c, std::integer_sequence<int, P...>) {
    (kind_placement_terms<TRACE, P>(pos, sum, c), ...);
}

// Side c's pieces of every kind P... but pawns: what they attack.
template <bool TRACE, int... P>
inline void all_attack_terms(const position& pos, term_sum<TRACE>& sum, int c, const piece_context& x,
                             std::integer_sequence<int, P...>) {
    (kind_attack_terms<TRACE, P>(pos, sum, c, x), ...);
}

// The terms of side c's pieces that need no attack sets: material, squares and the bishop pair.
template <bool TRACE>
void placement(const position& pos, term_sum<TRACE>& sum, int c) {
    all_placement_terms(pos, sum, c, std::make_integer_sequence<int, PIECE_KINDS>{});
    if (pos.piecelist[c][BISHOP].count >= 2) sum.add(c, param_index(GROUP_BISHOP_PAIR));
}

// The terms of what side c's pieces attack, and the enemy pieces its pawns attack.
template <bool TRACE>
void attacks(const position& pos, term_sum<TRACE>& sum, int c, const pawn_sets& pawns) {
    piece_context x{};
    x.mobility_area = ~pos.color_sets[c] & ~pawn_attacks(c ^ 1, pawns.of[c ^ 1]) & BOARD_SET;
    const int enemy_king = pos.king_square[c ^ 1];
    x.king_zone = enemy_king != NO_SQUARE ? king_sets[enemy_king] | square_bit(enemy_king) : 0;
    x.all_pawns = pawns.of[LIGHT] | pawns.of[DARK];
    x.own_pawns = pawns.of[c];
    all_attack_terms(pos, sum, c, x,
                     std::integer_sequence<int, KNIGHT, BISHOP, ROOK, ARCHBISHOP, CHANCELLOR, QUEEN, KING>{});
    for (square_set a = pawn_attacks(c, pawns.of[c]) & pos.color_sets[c ^ 1] & ~pawns.of[c ^ 1]; a != 0; a &= a - 1)
        sum.add(c, param_index(GROUP_PAWN_THREAT, pos.piece[lowest_square(a)]));
}

// The game phase from the pieces left.
int game_phase(const position& pos) {
    int phase = 0;
    for (int c = 0; c < 2; ++c)
        for (int p = KNIGHT; p < KING; ++p) phase += PHASE_WEIGHTS[p] * pos.piecelist[c][p].count;
    return std::min(phase, MAX_PHASE);
}

// The non-pawn material of side c, by the fixed piece values.
int piece_worth(const position& pos, int c) {
    int worth = 0;
    for (int p = KNIGHT; p < KING; ++p) worth += piece_value[p] * pos.piecelist[c][p].count;
    return worth;
}

// How much of the endgame score the side ahead (by `eg`) can win: none with a lone minor piece and no
// pawns, a quarter without pawns and less than a rook up, half with opposite-coloured bishops alone.
int endgame_scale(const position& pos, int eg) {
    const int strong = eg >= 0 ? LIGHT : DARK;
    const int weak = strong ^ 1;
    const int strong_worth = piece_worth(pos, strong);
    const int weak_worth = piece_worth(pos, weak);
    if (pos.piecelist[strong][PAWN].count == 0) {
        if (strong_worth <= piece_value[BISHOP]) return 0;
        if (strong_worth - weak_worth < piece_value[ROOK]) return SCALE_FULL / 4;
    }
    const bool only_bishops = strong_worth == piece_value[BISHOP] && weak_worth == piece_value[BISHOP] &&
                              pos.piecelist[strong][BISHOP].count == 1 && pos.piecelist[weak][BISHOP].count == 1;
    if (only_bishops) {
        const int a = pos.piecelist[strong][BISHOP].squares[0];
        const int b = pos.piecelist[weak][BISHOP].squares[0];
        if (((a / FILES + a % FILES) & 1) != ((b / FILES + b % FILES) & 1)) return SCALE_FULL / 2;
    }
    return SCALE_FULL;
}

// The terms that need no attack sets, added to the pawn structure already in `sum`.
template <bool TRACE>
void add_placement_terms(const position& pos, term_sum<TRACE>& sum, const pawn_sets& pawns,
                         const square_set passed[2]) {
    for (int c = 0; c < 2; ++c) {
        placement(pos, sum, c);
        king_shelter(pos, sum, c, pawns);
        passed_pawn_race(pos, sum, c, passed[c]);
    }
    sum.add(pos.side, param_index(GROUP_TEMPO));
}

// White's score of the terms in `sum`, blended by the phase with the endgame scaled.
template <bool TRACE>
int white_score(const position& pos, const term_sum<TRACE>& sum, int* phase_out, int* scale_out) {
    const int phase = game_phase(pos);
    const score_pair total = sum.total();
    const int scale = endgame_scale(pos, total.eg);
    *phase_out = phase;
    *scale_out = scale;
    return blend(total, phase, scale);
}

// The whole evaluation from White's view, the pawn structure already in `sum`, the passed pawns in `passed`.
template <bool TRACE>
int evaluate_white(const position& pos, term_sum<TRACE>& sum, const pawn_sets& pawns, const square_set passed[2],
                   int* phase_out, int* scale_out) {
    add_placement_terms(pos, sum, pawns, passed);
    for (int c = 0; c < 2; ++c) attacks(pos, sum, c, pawns);
    return white_score(pos, sum, phase_out, scale_out);
}

// The score from the side to move's view, clamped below the mate scores.
inline int from_side_to_move(const position& pos, int white) {
    const int v = pos.side == LIGHT ? white : -white;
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

// The cached pawn structure of the current pawns, computed and stored when the cache lacks it.
const pawn_entry& cached_pawn_structure(const position& pos, pawn_cache& cache, const pawn_sets& pawns) {
    pawn_entry& e = cache.entries[pos.pawn_dynhash & (PAWN_CACHE_ENTRIES - 1)];
    if (e.key != pos.pawn_dynhash || pos.pawn_dynhash == 0) {
        term_sum<false> pawn_sum;
        square_set passed[2] = {0, 0};
        for (int c = 0; c < 2; ++c) pawn_structure(pos, pawn_sum, c, pawns, passed[c]);
        e.key = pos.pawn_dynhash;
        e.score = pawn_sum.total();
        e.passed[LIGHT] = passed[LIGHT];
        e.passed[DARK] = passed[DARK];
    }
    return e;
}

// The pawn structure from the cache, then every other term.
int evaluate_position(const position& pos, pawn_cache& cache) {
    const pawn_sets pawns = read_pawns(pos);
    const pawn_entry& e = cached_pawn_structure(pos, cache, pawns);
    term_sum<false> sum;
    sum.side_total[LIGHT] = e.score;
    int phase = 0;
    int scale = 0;
    return from_side_to_move(pos, evaluate_white(pos, sum, pawns, e.passed, &phase, &scale));
}

// Every term computed afresh, its counts recorded.
int evaluate_with_trace(const position& pos, eval_trace& trace) {
    std::memset(&trace, 0, sizeof trace);
    const pawn_sets pawns = read_pawns(pos);
    term_sum<true> sum;
    sum.trace = &trace;
    square_set passed[2] = {0, 0};
    for (int c = 0; c < 2; ++c) pawn_structure(pos, sum, c, pawns, passed[c]);
    return from_side_to_move(pos, evaluate_white(pos, sum, pawns, passed, &trace.phase, &trace.scale));
}

}  // namespace play
