// Position set-up from FEN text (board, side, castling, en passant) and FEN output.
#include "rules/fen.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "rules/chars.h"
#include "rules/position.h"

namespace {

constexpr int EMPTY_RANK_RUN = 10;

inline bool is_blank(char c) { return c == ' '; }
// Skips the blanks at p.
inline const char* skip_blanks(const char* p) {
    while (is_blank(*p)) ++p;
    return p;
}

// Walks the board field, handing each letter with its file x and rank index y to `visit`, whether
// or not they lie on the board; returns the position after the field.
template <typename Visit>
const char* walk_board_field(const char* p, Visit visit) {
    long long x = 0;  // saturates at the int range: a huge run only pushes the file further out
    int y = RANKS - 1;
    while (*p != '\0' && !is_blank(*p)) {
        if (*p == '/') {
            --y;
            x = 0;
            ++p;
        } else if (*p >= '0' && *p <= '9') {
            long long n = 0;
            while (*p >= '0' && *p <= '9') {
                if (n <= INT_MAX) n = n * 10 + (*p - '0');
                ++p;
            }
            x = std::min<long long>(x + (n == 0 ? EMPTY_RANK_RUN : n), INT_MAX);
        } else {
            visit(*p, static_cast<int>(x), y);
            x = std::min<long long>(x + 1, INT_MAX);
            ++p;
        }
    }
    return p;
}

// Reads the board field; returns the position after it.
const char* read_board_field(position& pos, const char* p) {
    return walk_board_field(p, [&pos](char letter, int x, int y) { place_fen_piece(pos, letter, x, y); });
}

// The square of the rook that a castling letter of side c names in a random array: a file letter,
// or K / Q for the outermost rook on that side of the king; NO_SQUARE when there is none.
int castling_rook_square(const position& pos, int c, char lower, int king) {
    const int first = king - square_col[king];
    if (lower == 'k' || lower == 'q') {
        const int step = lower == 'k' ? -1 : 1;
        for (int s = lower == 'k' ? first + LAST_FILE : first; s != king; s += step)
            if (is_piece(pos, s, c, ROOK)) return s;
        return NO_SQUARE;
    }
    const int s = first + (lower - 'a');
    return lower >= 'a' && lower <= 'j' && s != king && is_piece(pos, s, c, ROOK) ? s : NO_SQUARE;
}

// Reads the castling field of a random array: Shredder-FEN rook files or X-FEN KQkq, in any order.
// A right is kept when its king stands on its first rank with the named rook beside it there; the
// rule of each comes from those squares.
const char* read_random_castling_field(position& pos, const char* p) {
    pos.castle_rights = 0;
    pos.castling = no_castling();
    for (; *p != '\0' && !is_blank(*p); ++p) {
        if (*p == '-') continue;
        const int c = (*p >= 'A' && *p <= 'Z') ? LIGHT : DARK;
        const int king = pos.king_square[c];
        if (king == NO_SQUARE || square_row[king] != (c == LIGHT ? RANKS - 1 : 0)) continue;
        const int rook = castling_rook_square(pos, c, to_lower(*p), king);
        if (rook == NO_SQUARE) continue;
        const int index = c * CASTLING_RULES_PER_SIDE + (rook > king ? KING_SIDE : QUEEN_SIDE);
        add_castling_rule(pos.castling, pos.variant.castling, index, king, rook);
        pos.castle_rights |= 1 << index;
    }
    return p;
}

// Reads the castling field into castle_rights: KQkq for the variant's fixed array.
const char* read_castling_field(position& pos, const char* p) {
    if (pos.variant.castling.king_file == NO_FILE) return read_random_castling_field(pos, p);
    pos.castling = fixed_castling(pos.variant.castling);
    pos.castle_rights = 0;
    if (*p == '-') return p + 1;
    constexpr char letters[4] = {'K', 'Q', 'k', 'q'};
    char last = 0;
    for (int i = 0; i < 4; ++i) {
        if (*p == letters[i]) {
            pos.castle_rights |= 1 << i;
            last = *p;
            ++p;
        }
    }
    if (last == 'q') return p;
    if (*p != '\0' && !is_blank(*p)) {
        pos.castle_rights = 0;
        std::printf("Error: Illegal castling field!");
    }
    return p;
}

// Reads the en passant field into ep_square.
void read_ep_field(position& pos, const char* p) {
    pos.ep_square = NO_SQUARE;
    if (*p == '\0' || *p == '-') return;
    if (p[0] >= 'a' && p[0] <= 'j' && p[1] >= '1' && p[1] <= '8') {
        pos.ep_square = (p[0] - 'a') + FILES * (8 - (p[1] - '0'));
        return;
    }
    std::printf("Error: Illegal EP field!\n");
}

// A side without a king on the board has no king square at all.
void clear_missing_kings(position& pos) {
    for (int c = LIGHT; c <= DARK; ++c)
        if (pos.piecelist[c][KING].count == 0) pos.king_square[c] = NO_SQUARE;
}

// The Shredder-FEN letter of a castling rook's file, upper case for light.
char castling_file_letter(int rook, int c) { return static_cast<char>((c == LIGHT ? 'A' : 'a') + square_col[rook]); }

}  // namespace

// Sets the side to move (and the other side); nothing else changes.
void set_side(position& pos, int s) {
    pos.side = s;
    pos.other_side = 1 - s;
    new_position_serial(pos);
}

// Places one board-field letter on file x (0 = a) and rank index y (0 = rank 1).
void place_fen_piece(position& pos, char letter, int x, int y) {
    if (x < 0 || x >= FILES) {
        std::printf("x of %d is too big or too small\n.", x);
        return;
    }
    if (y < 0 || y >= RANKS) {
        std::printf("y of %d is too big or too small\n.", y);
        return;
    }
    const int square = x + FILES * (RANKS - 1 - y);
    const int c = (letter >= 'A' && letter <= 'Z') ? LIGHT : DARK;
    const char lower = to_lower(letter);
    const int p = variant_piece_kind(pos.variant, lower);
    if (p == EMPTY) {
        std::printf("piece %c is not known", lower);
        return;
    }
    if (p == PAWN && (y == 0 || y == RANKS - 1)) {
        std::printf("Error: no pawn can stand on rank %d, piece refused\n", y + 1);
        return;
    }
    // One king_square per side: a second king would make it depend on which king moved last.
    if (p == KING && pos.piecelist[c][KING].count > 0) {
        std::printf("Error: more than one king %c, piece refused\n", letter);
        return;
    }
    if (pos.piecelist[c][p].count >= PIECELIST_SLOTS) {
        std::printf("Error: more than %d pieces %c, piece refused\n", PIECELIST_SLOTS, letter);
        return;
    }
    pos.color[square] = c;
    pos.piece[square] = p;
    if (p == KING) pos.king_square[c] = square;
    piecelist_append(pos, square, c, p);
}

// Replaces the whole position from FEN text and rebuilds every derived table but the search's.
void setup_position(position& pos, const char* text) {
    clear_board(pos);
    const char* p = read_board_field(pos, text);
    clear_missing_kings(pos);
    p = skip_blanks(p);
    set_side(pos, LIGHT);
    if (*p == 'w') ++p;
    if (*p == 'b') {
        set_side(pos, DARK);
        ++p;
    }
    p = skip_blanks(p);
    p = read_castling_field(pos, p);
    p = skip_blanks(p);
    read_ep_field(pos, p);
    pos.fifty_count = 0;
    pos.game_ply = 0;
    // The new position has no passes on its line: a pass of the old game no longer counts.
    pos.null_nesting = 0;
    compute_hash(pos);
    init_material(pos);
    init_pawn_rank(pos);
    pos.move_top = 0;
    char fen[FEN_TEXT_SIZE];
    write_fen(pos, fen, sizeof fen);
    pos.game_began_at_start = std::strcmp(fen, START_FEN) == 0;
}

// Writes the position's four FEN fields into buf (at least FEN_TEXT_SIZE bytes).
void write_fen(const position& pos, char* buf, size_t size) { write_fen_as(pos, pos.variant, buf, size); }

// Writes the four FEN fields with the piece letters and castling letters of `notation`.
void write_fen_as(const position& pos, const variant_rules& notation, char* buf, size_t size) {
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < size) buf[n++] = c;
    };
    auto put_count = [&](int count) {
        if (count >= 10) put(static_cast<char>('0' + count / 10));
        put(static_cast<char>('0' + count % 10));
    };
    int empty = 0;
    for (int s = 0; s < SQUARES; ++s) {
        if (pos.color[s] == EMPTY) {
            ++empty;
        } else {
            if (empty) put_count(empty);
            empty = 0;
            const char letter = variant_piece_letter(notation, pos.piece[s]);
            put(pos.color[s] == LIGHT ? letter : to_lower(letter));
        }
        if (s % FILES == FILES - 1) {
            if (empty) put_count(empty);
            empty = 0;
            if (s != SQUARES - 1) put('/');
        }
    }
    put(' ');
    put(pos.side == LIGHT ? 'w' : 'b');
    put(' ');
    if ((pos.castle_rights & 15) == 0) put('-');
    constexpr char letters[4] = {'K', 'Q', 'k', 'q'};
    for (int i = 0; i < CASTLING_RULES; ++i) {
        if (!(pos.castle_rights & (1 << i))) continue;
        if (notation.castling.king_file == NO_FILE)
            put(castling_file_letter(pos.castling.rules[i].rook_from, i / CASTLING_RULES_PER_SIDE));
        else
            put(letters[i]);
    }
    put(' ');
    if (pos.ep_square == NO_SQUARE) {
        put('-');
    } else {
        put(static_cast<char>('a' + pos.ep_square % FILES));
        put(static_cast<char>('0' + 8 - pos.ep_square / FILES));
    }
    buf[n] = '\0';
}

// Counts the pieces of the board field that fall on the board and name a piece, by side and kind.
void count_fen_pieces(const char* text, int counts[2][PIECE_KINDS]) {
    for (int c = LIGHT; c <= DARK; ++c)
        for (int k = 0; k < PIECE_KINDS; ++k) counts[c][k] = 0;
    walk_board_field(text, [&](char letter, int x, int y) {
        const int p = variant_piece_kind(GOTHIC_RULES, to_lower(letter));
        if (x < 0 || x >= FILES || y < 0 || y >= RANKS || p == EMPTY) return;
        ++counts[(letter >= 'A' && letter <= 'Z') ? LIGHT : DARK][p];
    });
}

// Prints the position as one FEN line.
void getfen(const position& pos) {
    char fen[FEN_TEXT_SIZE];
    write_fen(pos, fen, sizeof fen);
    std::printf("%s\n", fen);
}
