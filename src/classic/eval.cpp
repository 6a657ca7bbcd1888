// Static evaluation: material, piece-square tables, pawn structure, rook files and king safety.
#include "classic/eval.h"

#include <array>
#include <cstdlib>

#include "classic/hash.h"
#include "rules/game_position.h"
#include "rules/position.h"

int full_piece_material;

namespace {

// Square tables, written from LIGHT's side with rank 8 first; DARK reads them at mirror_square.
constexpr int pawn_table[SQUARES] = {
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // 8
      5,   6,  10,  15,  20,  20,  15,  10,   6,   5,  // 7
      4,   6,   8,  12,  16,  16,  12,   8,   6,   4,  // 6
      3,   4,   6,   9,  12,  12,   9,   6,   4,   3,  // 5
     -4,   3,   4,  12,  10,   8,   6,   4,   3,  -4,  // 4
     -1,   2,   2,   3,   1,   1,   3,   2,   2,  -1,  // 3
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // 2
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // 1
};

// Used for knights and for queens.
constexpr int knight_table[SQUARES] = {
    -14, -11,  -7,  -5,  -8,  -5,  -7, -10, -14, -12,  // 8
     -5,  -2,   0,   2,   2,   0,  -2,  -5, -12, -10,  // 7
     -2,   2,   5,   7,   7,   5,   2,  -2, -10,  -8,  // 6
      0,   3,   4,   9,   9,   4,   3,   0,  -8,  -8,  // 5
      0,   3,   5,  10,  10,   5,   3,   0,  -8, -13,  // 4
     -2,   2,   5,   5,   5,   5,   8,  -2, -13, -12,  // 3
     -5,  -2,   0,   0,   0,   0,  -2,  -5, -12, -15,  // 2
    -12,  -8,  -6,  -5,  -5,  -6,  -8, -12, -15,   0,  // 1
};

constexpr int bishop_table[SQUARES] = {
    -15, -10, -10, -10, -10, -10, -10, -10, -10, -15,  // 8
    -10,   0,   0,   0,   0,   0,   0,   0,   0, -10,  // 7
    -10,   0,   5,   5,   5,   5,   5,   5,   0, -10,  // 6
    -10,   0,   5,   5,  -5,  -5,   5,   5,   0, -10,  // 5
    -10,   0,   5,   5,  -5,  -5,   5,   5,   0, -10,  // 4
    -10,   0,  15,   5,   2,   2,   5,  15,   0, -10,  // 3
    -10,  10,   0,  10,   0,   0,  10,   0,  10, -10,  // 2
    -15, -10, -15, -20, -10, -10, -15, -20, -10, -15,  // 1
};

// The king's own square while the enemy still has material.
constexpr int king_safety_table[SQUARES] = {
    -40, -40, -40, -40, -40, -40, -40, -40, -40, -40,  // 8
    -40, -40, -40, -40, -40, -40, -40, -40, -40, -40,  // 7
    -40, -40, -40, -40, -40, -40, -40, -40, -40, -40,  // 6
    -40, -40, -40, -40, -40, -40, -40, -40, -40, -40,  // 5
    -40, -40, -40, -40, -40, -40, -40, -40, -40, -40,  // 4
    -40, -40, -40, -40, -40, -40, -40, -40, -40, -40,  // 3
    -20, -20, -20, -20, -20, -20, -20, -20, -20, -20,  // 2
      0,  30,  40, -20, -15,   0, -15, -20,  40,  30,  // 1
};

constexpr int king_endgame_table[SQUARES] = {
      0,  10,  15,  20,  30,  30,  20,  25,  10,   0,  // 8
     10,  20,  25,  30,  40,  40,  30,  35,  20,  10,  // 7
     20,  30,  35,  40,  50,  50,  40,  35,  30,  20,  // 6
     30,  40,  45,  50,  60,  60,  50,  45,  40,  30,  // 5
     30,  40,  45,  50,  60,  60,  50,  45,  40,  30,  // 4
     20,  30,  35,  40,  50,  50,  40,  35,  30,  20,  // 3
     10,  20,  25,  30,  40,  40,  30,  25,  20,  10,  // 2
      0,  10,  15,  20,  30,  30,  20,  15,  10,   0,  // 1
};

// Indexed by the file distance between a rook and the enemy king.
constexpr int rook_king_file_table[FILES] = {20, 15, -5, -7, -9, -11, -13, -15, 0, 0};

// Entries 0..7 rate the king's own pawn on a file, entries 8..15 the enemy pawn.
constexpr int shelter_table[16] = {0, 5, -20, -30, -31, -32, -35, -50, -30, -25, -20, -10, 0, 0, 0, 0};

// The same file on the mirrored rank.
constexpr std::array<int, SQUARES> mirror_square = [] {
    std::array<int, SQUARES> t{};
    for (int s = 0; s < SQUARES; ++s) t[s] = (7 - s / FILES) * FILES + s % FILES;
    return t;
}();

// King tropism of every pair of squares: 8 less twice the file and twice the rank distance.
constexpr std::array<std::array<int8_t, SQUARES>, SQUARES> tropism_table = [] {
    std::array<std::array<int8_t, SQUARES>, SQUARES> t{};
    for (int a = 0; a < SQUARES; ++a)
        for (int b = 0; b < SQUARES; ++b) {
            const int files = a % FILES > b % FILES ? a % FILES - b % FILES : b % FILES - a % FILES;
            const int ranks = a / FILES > b / FILES ? a / FILES - b / FILES : b / FILES - a / FILES;
            t[a][b] = static_cast<int8_t>(8 - 2 * files - 2 * ranks);
        }
    return t;
}();

constexpr int DOUBLED_PENALTY = 15;
constexpr int ISOLATED_PENALTY = 20;
constexpr int BACKWARD_PENALTY = 8;
constexpr int PASSED_BONUS_PER_ROW = 20;
constexpr int OPEN_FILE_BONUS = 15;
constexpr int HALF_OPEN_FILE_BONUS = 10;
constexpr int SEVENTH_RANK_BONUS = 20;
constexpr int LIGHT_SEVENTH_ROW = 1;
constexpr int DARK_SEVENTH_ROW = 6;
constexpr int NO_LIGHT_PAWN = 0;
constexpr int NO_DARK_PAWN = 7;

// Shelter files of a king on `file`: a..d on the queen side, h..j on the king side, else three around it.
struct shelter_files {
    int first;
    int last;
};
constexpr shelter_files shelter_files_for(int file) {
    if (file < 3) return {0, 3};
    if (file > 7) return {7, 9};
    return {file - 1, file + 1};
}

// Knight or queen term: closeness to the enemy king plus the knight table.
inline int knight_like_term(int sq, int table_sq, int enemy_king) {
    const int tropism = enemy_king == NO_SQUARE ? 0 : king_tropism(sq, enemy_king);
    return tropism + knight_table[table_sq];
}

// File-distance term of a rook; nothing without an enemy king.
inline int rook_distance_term(int sq, int enemy_king) {
    return enemy_king == NO_SQUARE ? 0 : rook_king_file_bonus(sq, enemy_king);
}

// Open or half-open file, seventh rank and king-file distance of a LIGHT rook.
int light_rook_term(int sq, int enemy_king) {
    const int f = square_col[sq] + 1;
    int s = 0;
    if (pawn_rank[LIGHT][f] == NO_LIGHT_PAWN) s += pawn_rank[DARK][f] == NO_DARK_PAWN ? OPEN_FILE_BONUS : HALF_OPEN_FILE_BONUS;
    if (square_row[sq] == LIGHT_SEVENTH_ROW) s += SEVENTH_RANK_BONUS;
    return s + rook_distance_term(sq, enemy_king);
}

// The same terms for a DARK rook.
int dark_rook_term(int sq, int enemy_king) {
    const int f = square_col[sq] + 1;
    int s = 0;
    if (pawn_rank[DARK][f] == NO_DARK_PAWN) s += pawn_rank[LIGHT][f] == NO_LIGHT_PAWN ? OPEN_FILE_BONUS : HALF_OPEN_FILE_BONUS;
    if (square_row[sq] == DARK_SEVENTH_ROW) s += SEVENTH_RANK_BONUS;
    return s + rook_distance_term(sq, enemy_king);
}

// Whether the enemy's pieces other than its king are worth at most the endgame threshold.
inline bool enemy_in_endgame(int enemy) { return piece_material[enemy] - piece_value[KING] <= ENDGAME_MATERIAL; }

// Terms of LIGHT's knights, queens, bishops, rooks and kings.
int light_pieces_score() {
    const int enemy_king = king_square[DARK];
    const piece_list* lists = piecelist[LIGHT];
    int s = 0;
    for (int i = 0; i < lists[KNIGHT].count; ++i) {
        const int sq = lists[KNIGHT].squares[i];
        s += knight_like_term(sq, sq, enemy_king);
    }
    for (int i = 0; i < lists[QUEEN].count; ++i) {
        const int sq = lists[QUEEN].squares[i];
        s += knight_like_term(sq, sq, enemy_king);
    }
    for (int i = 0; i < lists[BISHOP].count; ++i) s += bishop_table[lists[BISHOP].squares[i]];
    for (int i = 0; i < lists[ROOK].count; ++i) s += light_rook_term(lists[ROOK].squares[i], enemy_king);
    for (int i = 0; i < lists[KING].count; ++i) {
        const int sq = lists[KING].squares[i];
        s += enemy_in_endgame(DARK) ? king_endgame_table[sq] : light_king_score(sq);
    }
    return s;
}

// Terms of DARK's pieces, with the square tables read at the mirrored square.
int dark_pieces_score() {
    const int enemy_king = king_square[LIGHT];
    const piece_list* lists = piecelist[DARK];
    int s = 0;
    for (int i = 0; i < lists[KNIGHT].count; ++i) {
        const int sq = lists[KNIGHT].squares[i];
        s += knight_like_term(sq, mirror_square[sq], enemy_king);
    }
    for (int i = 0; i < lists[QUEEN].count; ++i) {
        const int sq = lists[QUEEN].squares[i];
        s += knight_like_term(sq, mirror_square[sq], enemy_king);
    }
    for (int i = 0; i < lists[BISHOP].count; ++i) s += bishop_table[mirror_square[lists[BISHOP].squares[i]]];
    for (int i = 0; i < lists[ROOK].count; ++i) s += dark_rook_term(lists[ROOK].squares[i], enemy_king);
    for (int i = 0; i < lists[KING].count; ++i) {
        const int sq = lists[KING].squares[i];
        s += enemy_in_endgame(LIGHT) ? king_endgame_table[mirror_square[sq]] : dark_king_score(sq);
    }
    return s;
}

// Pawn-structure sums of both sides, from the cache or computed and stored.
void pawn_structure(int& light, int& dark) {
    if (probe_pawn_hash(light, dark)) return;
    light = 0;
    dark = 0;
    const piece_list& lp = piecelist[LIGHT][PAWN];
    for (int i = 0; i < lp.count; ++i) light += light_pawn_score(lp.squares[i]);
    const piece_list& dp = piecelist[DARK][PAWN];
    for (int i = 0; i < dp.count; ++i) dark += dark_pawn_score(dp.squares[i]);
    store_pawn_hash(light, dark);
}

inline pawn_hash_entry& pawn_entry() { return pawnhashtable[static_cast<uint32_t>(pawn_dynhash) & pawn_hash_mask]; }

}  // namespace

// The piece material of one side in the start position, king included.
void compute_full_piece_material() {
    full_piece_material = 2 * (piece_value[KNIGHT] + piece_value[BISHOP] + piece_value[ROOK]) +
                          piece_value[ARCHBISHOP] + piece_value[CHANCELLOR] + piece_value[QUEEN] + piece_value[KING];
}

// Closeness of square a to square b: +6 for orthogonal neighbours, falling with distance.
int king_tropism(int a, int b) { return tropism_table[a][b]; }

// Rook bonus by its file distance to the enemy king.
int rook_king_file_bonus(int a, int b) { return rook_king_file_table[std::abs(square_col[a] - square_col[b])]; }

// Structure score of one LIGHT pawn: table, doubled, isolated or backward, passed.
int light_pawn_score(int sq) {
    const int f = square_col[sq];
    const int r = square_row[sq];
    const int* own = pawn_rank[LIGHT];
    const int* enemy = pawn_rank[DARK];
    int s = pawn_table[sq];
    if (r < own[f + 1]) s -= DOUBLED_PENALTY;
    if (own[f] == NO_LIGHT_PAWN && own[f + 2] == NO_LIGHT_PAWN)
        s -= ISOLATED_PENALTY;
    else if (own[f] < r && own[f + 2] < r)
        s -= BACKWARD_PENALTY;
    if (r <= enemy[f] && r <= enemy[f + 1] && r <= enemy[f + 2]) s += (7 - r) * PASSED_BONUS_PER_ROW;
    return s;
}

// Structure score of one DARK pawn; a doubled DARK pawn skips the isolated and backward tests.
int dark_pawn_score(int sq) {
    const int f = square_col[sq];
    const int r = square_row[sq];
    const int* own = pawn_rank[DARK];
    const int* enemy = pawn_rank[LIGHT];
    int s = pawn_table[mirror_square[sq]];
    if (r > own[f + 1]) {
        s -= DOUBLED_PENALTY;
    } else if (own[f] == NO_DARK_PAWN && own[f + 2] == NO_DARK_PAWN) {
        s -= ISOLATED_PENALTY;
    } else if (own[f] > r && own[f + 2] > r) {
        s -= BACKWARD_PENALTY;
    }
    if (r >= enemy[f] && r >= enemy[f + 1] && r >= enemy[f + 2]) s += r * PASSED_BONUS_PER_ROW;
    return s;
}

// Shelter of one file for the LIGHT king: its own rear-most pawn and the enemy's.
int light_file_shelter(int file) {
    return shelter_table[7 - pawn_rank[LIGHT][file + 1]] + shelter_table[15 - pawn_rank[DARK][file + 1]];
}

// Shelter of one file for the DARK king.
int dark_file_shelter(int file) {
    return shelter_table[pawn_rank[DARK][file + 1]] + shelter_table[pawn_rank[LIGHT][file + 1] + 8];
}

// Safety of the LIGHT king, scaled by DARK's remaining piece material.
int light_king_score(int sq) {
    int s = king_safety_table[sq];
    const shelter_files files = shelter_files_for(square_col[sq]);
    for (int x = files.first; x <= files.last; ++x) s += light_file_shelter(x);
    return s * piece_material[DARK] / full_piece_material;
}

// Safety of the DARK king, scaled by LIGHT's remaining piece material.
int dark_king_score(int sq) {
    int s = king_safety_table[mirror_square[sq]];
    const shelter_files files = shelter_files_for(square_col[sq]);
    for (int x = files.first; x <= files.last; ++x) s += dark_file_shelter(x);
    return s * piece_material[LIGHT] / full_piece_material;
}

// Static score for the side to move, or a window bound when material alone lies far outside it.
int evaluate(int alpha, int beta) {
    int score[2];
    score[LIGHT] = piece_material[LIGHT] + pawn_material[LIGHT];
    score[DARK] = piece_material[DARK] + pawn_material[DARK];
    const int balance = score[side] - score[other_side];
    if (alpha > balance + LAZY_MARGIN) return alpha;
    if (beta < balance - LAZY_MARGIN) return beta;

    int light_pawns;
    int dark_pawns;
    pawn_structure(light_pawns, dark_pawns);
    score[LIGHT] += light_pawns + light_pieces_score();
    score[DARK] += dark_pawns + dark_pieces_score();
    return score[side] - score[other_side];
}

// Cached pawn-structure sums of the current pawn arrangement, if present.
int probe_pawn_hash(int& light, int& dark) {
    const pawn_hash_entry& e = pawn_entry();
    if (e.key != pawn_dynhash) return 0;
    light = e.light_score;
    dark = e.dark_score;
    return 1;
}

// Caches the pawn-structure sums of the current pawn arrangement.
void store_pawn_hash(int light, int dark) {
    const uint32_t index = static_cast<uint32_t>(pawn_dynhash) & pawn_hash_mask;
    pawn_hash_entry& e = pawnhashtable[index];
    e.light_score = static_cast<int16_t>(light);
    e.dark_score = static_cast<int16_t>(dark);
    e.key = pawn_dynhash;
    pawn_hash_written_parts.mark(index, KELDRA_PAWN_HASH_BITS);
}

// Forgets the full piece material; start-up computes it again.
void reset_eval_state() { full_piece_material = 0; }
