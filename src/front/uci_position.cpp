// Set-up for the UCI mode: a FEN is checked whole before it reaches the board, moves are played one by
// one, and a refusal at any point puts the last good position back, so the board is never half built.
#include "front/uci_position.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rules/attacks.h"
#include "rules/chars.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/makemove.h"
#include "rules/notation.h"
#include "rules/position.h"

int current_variant = 0;
bool board_is_not_the_interfaces = false;

namespace {

constexpr int BOARD_FIELD = 0;
constexpr int SIDE_FIELD = 1;
constexpr int CASTLING_FIELD = 2;
constexpr int EP_FIELD = 3;
constexpr int HALFMOVE_FIELD = 4;
constexpr int MAX_FEN_FIELDS = 6;
constexpr int MIN_FEN_FIELDS = 2;
constexpr int LONGEST_HALFMOVE_CLOCK = 10000;
constexpr size_t CASTLING_FIELD_LENGTH = 4;

// The position that was set up last without a fault: its FEN, half-move clock and moves.
char good_fen[FEN_TEXT_SIZE];
int good_halfmove_clock = 0;
move good_moves[GAME_HISTORY_SIZE];
int good_move_count = 0;

// The board of a FEN being checked: letters by square, '.' for empty.
struct fen_board {
    char square[SQUARES];
};

// The rules of the variant played now.
const variant_rules& current_rules() { return VARIANTS[current_variant].rules; }

// The piece kind of a FEN letter of either case in the current variant, or EMPTY.
int kind_of_letter(char letter) { return variant_piece_kind(current_rules(), to_lower(letter)); }

// Reads the board field into b; nullptr when it is sound, else what is wrong.
const char* read_board(const char* field, fen_board& b) {
    int row = 0;
    int col = 0;
    int counts[2][PIECE_KINDS] = {};
    for (const char* p = field; *p != '\0'; ++p) {
        if (*p == '/') {
            if (col != FILES) return "a rank does not hold ten files";
            if (++row >= RANKS) return "more than eight ranks";
            col = 0;
        } else if (*p >= '1' && *p <= '9') {
            int run = *p - '0';
            if (p[1] >= '0' && p[1] <= '9') run = run * 10 + (*++p - '0');
            if (col + run > FILES) return "a rank does not hold ten files";
            for (int i = 0; i < run; ++i) b.square[row * FILES + col++] = '.';
        } else {
            const int k = kind_of_letter(*p);
            if (k == EMPTY) return "an unknown piece letter";
            if (col >= FILES) return "a rank does not hold ten files";
            const int c = (*p >= 'A' && *p <= 'Z') ? LIGHT : DARK;
            if (++counts[c][k] > PIECELIST_SLOTS) return "too many pieces of one kind";
            if (k == PAWN && (row == 0 || row == RANKS - 1)) return "a pawn on the first or last rank";
            b.square[row * FILES + col++] = *p;
        }
    }
    if (row != RANKS - 1 || col != FILES) return "the board does not have eight ranks of ten files";
    if (counts[LIGHT][KING] != 1 || counts[DARK][KING] != 1) return "each side needs exactly one king";
    return nullptr;
}

// The castling field of a random array, kept as it is for set-up to read (it finds the rooks).
const char* read_random_castling(const char* field, char* out) {
    if (std::strlen(field) > CASTLING_FIELD_LENGTH) return "a castling field of more than four letters";
    for (const char* p = field; *p != '\0'; ++p)
        if (to_lower(*p) != 'k' && to_lower(*p) != 'q' && (to_lower(*p) < 'a' || to_lower(*p) > 'j') && *p != '-')
            return "an unknown castling letter";
    std::strcpy(out, field);
    return nullptr;
}

// The castling field in the order set-up reads (KQkq); file letters name the rook's file.
const char* read_castling(const char* field, const fen_board& b, char* out) {
    if (current_rules().castling.king_file == NO_FILE) return read_random_castling(field, out);
    int rights = 0;
    if (std::strcmp(field, "-") != 0) {
        for (const char* p = field; *p != '\0'; ++p) {
            const int c = (*p >= 'A' && *p <= 'Z') ? LIGHT : DARK;
            const char lower = to_lower(*p);
            const char king = c == LIGHT ? 'K' : 'k';
            int bit;
            if (lower == 'k' || lower == 'q') {
                bit = lower == 'k' ? 0 : 1;
            } else if (lower >= 'a' && lower <= 'j') {
                const int row = c == LIGHT ? RANKS - 1 : 0;
                int king_col = -1;
                for (int col = 0; col < FILES; ++col)
                    if (b.square[row * FILES + col] == king) king_col = col;
                if (king_col < 0) return "castling without the king on its first rank";
                bit = lower - 'a' > king_col ? 0 : 1;
            } else {
                return "an unknown castling letter";
            }
            rights |= 1 << (c * 2 + bit);
        }
    }
    int n = 0;
    constexpr char letters[4] = {'K', 'Q', 'k', 'q'};
    for (int i = 0; i < 4; ++i)
        if (rights & (1 << i)) out[n++] = letters[i];
    if (n == 0) out[n++] = '-';
    out[n] = '\0';
    return nullptr;
}

// The en passant field, kept only when a pawn of the side to move can take on it.
const char* read_en_passant(const char* field, const fen_board& b, bool light_to_move, char* out) {
    std::strcpy(out, "-");
    if (std::strcmp(field, "-") == 0) return nullptr;
    if (std::strlen(field) != 2 || field[0] < 'a' || field[0] > 'j' || field[1] < '1' || field[1] > '8')
        return "an en passant field that is no square";
    const int col = field[0] - 'a';
    const int row = RANKS - (field[1] - '0');
    const int pawn_row = light_to_move ? row + 1 : row - 1;
    const char pushed = light_to_move ? 'p' : 'P';
    const char taker = light_to_move ? 'P' : 'p';
    if (row != (light_to_move ? 2 : 5) || b.square[row * FILES + col] != '.' ||
        b.square[pawn_row * FILES + col] != pushed)
        return nullptr;
    const bool left = col > 0 && b.square[pawn_row * FILES + col - 1] == taker;
    const bool right = col < FILES - 1 && b.square[pawn_row * FILES + col + 1] == taker;
    if (left || right) std::strcpy(out, field);
    return nullptr;
}

// Checks a FEN of two to six fields and writes the four fields set-up reads; nullptr when sound.
const char* check_fen(const char* const* fields, int count, char* fen, int& halfmove_clock) {
    if (count < MIN_FEN_FIELDS || count > MAX_FEN_FIELDS) return "a FEN needs two to six fields";
    fen_board b{};
    if (const char* why = read_board(fields[BOARD_FIELD], b)) return why;
    const char* side_field = fields[SIDE_FIELD];
    if (std::strcmp(side_field, "w") != 0 && std::strcmp(side_field, "b") != 0) return "the side to move is not w or b";
    char castling[8];
    if (const char* why = read_castling(count > CASTLING_FIELD ? fields[CASTLING_FIELD] : "-", b, castling)) return why;
    char ep[4];
    if (const char* why = read_en_passant(count > EP_FIELD ? fields[EP_FIELD] : "-", b, side_field[0] == 'w', ep))
        return why;
    halfmove_clock = 0;
    if (count > HALFMOVE_FIELD) {
        char* end = nullptr;
        const long n = std::strtol(fields[HALFMOVE_FIELD], &end, 10);
        if (*end != '\0' || n < 0) return "the half-move clock is no number";
        halfmove_clock = static_cast<int>(n > LONGEST_HALFMOVE_CLOCK ? LONGEST_HALFMOVE_CLOCK : n);
    }
    std::snprintf(fen, FEN_TEXT_SIZE, "%s %s %s %s", fields[BOARD_FIELD], side_field, castling, ep);
    return nullptr;
}

// Sets up a checked FEN with its half-move clock, keeping the search's tables.
void set_up(const char* fen, int halfmove_clock) {
    game_position.variant = current_rules();
    setup_position(game_position, fen);
    fifty_count = halfmove_clock;
}

// Puts the last good position back; it was played before, so every step succeeds.
void restore_good_position() {
    set_up(good_fen, good_halfmove_clock);
    for (int i = 0; i < good_move_count; ++i) makemove(game_position, good_moves[i]);
}

// The current position and the moves since its set-up become the last good position.
void remember_good_position(const char* fen, int halfmove_clock) {
    std::snprintf(good_fen, sizeof good_fen, "%s", fen);
    good_halfmove_clock = halfmove_clock;
    good_move_count = game_ply;
    for (int i = 0; i < game_ply; ++i) good_moves[i] = game_history[i].m;
}

// Whether a word is a move in coordinates: four characters, or five with a promotion letter.
bool looks_like_move(const char* word) {
    const size_t n = std::strlen(word);
    return n == 4 || (n == 5 && std::strchr("nbracqj", to_lower(word[4])) != nullptr);
}

// Refuses the command: the reason, with the last good position back on the board.
position_outcome refuse(char* why, int why_size, const char* reason, const char* detail,
                        position_outcome outcome = position_outcome::refused) {
    std::snprintf(why, static_cast<size_t>(why_size), "%s%s%s", reason, detail[0] ? ": " : "", detail);
    restore_good_position();
    return outcome;
}

// Sets up "position" from its words; on a refusal the last good position is back.
position_outcome set_up_from_words(const char* const* words, int count, char* why, int why_size) {
    int at = 0;
    char fen[FEN_TEXT_SIZE];
    int halfmove_clock = 0;
    if (count > 0 && std::strcmp(words[0], "startpos") == 0) {
        std::snprintf(fen, sizeof fen, "%s", VARIANTS[current_variant].start_fen);
        at = 1;
    } else if (count > 0 && std::strcmp(words[0], "fen") == 0) {
        int end = 1;
        while (end < count && std::strcmp(words[end], "moves") != 0) ++end;
        if (const char* problem = check_fen(words + 1, end - 1, fen, halfmove_clock)) return refuse(why, why_size, "bad FEN", problem);
        at = end;
    } else {
        return refuse(why, why_size, "position needs startpos or fen", "");
    }
    set_up(fen, halfmove_clock);
    if (side_in_check(game_position, side ^ 1))
        return refuse(why, why_size, "bad FEN", "the side not to move is in check");
    if (at < count && std::strcmp(words[at], "moves") == 0) ++at;
    for (; at < count; ++at) {
        const char* word = words[at];
        const typed_move_outcome outcome =
            looks_like_move(word) ? play_typed_move(game_position, word) : typed_move_outcome::not_a_move;
        if (outcome == typed_move_outcome::history_full)
            return refuse(why, why_size, "the game history is full at", word, position_outcome::record_full);
        if (outcome != typed_move_outcome::played) return refuse(why, why_size, "illegal move", word);
    }
    remember_good_position(fen, halfmove_clock);
    return position_outcome::set_up;
}

}  // namespace

// The promotion letters are the variant's; castling is in the form its moves take.
const char* uci_move_text(move m) { return move_to_text(current_rules(), m); }

// A refusal for a bad position keeps what the board was; any other outcome says it anew.
position_outcome set_position_from_words(const char* const* words, int count, char* why, int why_size) {
    const position_outcome outcome = set_up_from_words(words, count, why, why_size);
    if (outcome != position_outcome::refused) board_is_not_the_interfaces = outcome == position_outcome::record_full;
    return outcome;
}

// The variant's start, kept as the last good position.
void set_variant_start() {
    board_is_not_the_interfaces = false;
    set_up(VARIANTS[current_variant].start_fen, 0);
    remember_good_position(VARIANTS[current_variant].start_fen, 0);
}

// Gothic, and its start as the last good position (not yet on the board).
void reset_uci_position_state() {
    current_variant = 0;
    board_is_not_the_interfaces = false;
    std::snprintf(good_fen, sizeof good_fen, "%s", VARIANTS[0].start_fen);
    good_halfmove_clock = 0;
    good_move_count = 0;
}
