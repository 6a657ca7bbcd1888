// Coordinate move notation and typed moves, the short piece notation of the game listing, and board listings.
#include "rules/notation.h"

#include <cstdio>

#include "rules/chars.h"
#include "rules/fen.h"
#include "rules/makemove.h"
#include "rules/movegen.h"
#include "rules/position.h"

namespace {

// Promotion letters by piece code; pawn and king have none.
constexpr char PROMOTION_LETTERS[PIECE_KINDS] = {0, 'n', 'b', 'r', 'a', 'c', 'q', 0};
constexpr int MOVE_TEXT_SIZE = 16;

// File letter and rank digit of a square.
inline char file_char(int square) { return static_cast<char>('a' + square_col[square]); }
inline int rank_number(int square) { return 8 - square_row[square]; }
inline char rank_char(int square) { return static_cast<char>('0' + rank_number(square)); }

inline bool is_file_letter(char c) { return c >= 'a' && c <= 'j'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Square named by a file letter and a rank digit; digits 0 and 9 give numbers off the board.
inline int text_square(char file, char rank) { return (file - 'a') + FILES * (8 - (rank - '0')); }

}  // namespace

// Lower-case letter of a promotion piece code, or 0 for a code without one.
char promotion_letter(int code) {
    if (code < 0 || code >= PIECE_KINDS) return 0;
    return PROMOTION_LETTERS[code];
}

// Index in move_stack of the generated move that `text` names, or -1.
int parse_coord_move(position& pos, const char* text) {
    for (int i = 0; i < 4; ++i)
        if (text[i] == '\0') return -1;
    if (!is_file_letter(text[0]) || !is_digit(text[1]) || !is_file_letter(text[2]) || !is_digit(text[3])) return -1;
    const int from = text_square(text[0], text[1]);
    const int to = text_square(text[2], text[3]);
    const char letter = to_lower(text[4]);
    const int first = pos.move_top;
    generate_moves_unscored(pos);
    const int end = pos.move_top;
    int found = -1;
    for (int i = first; i < end; ++i) {
        const move m = pos.move_stack[i].m;
        if (move_from(m) != from || move_to(m) != to) continue;
        if ((move_bits(m) & MOVE_PROMOTE) && to_lower(variant_piece_letter(pos.variant, move_promote(m))) != letter)
            continue;
        found = i;
        break;
    }
    pos.move_top = first;
    return found;
}

// Finds the generated move the text names and makes it when there is room and it is legal.
typed_move_outcome play_typed_move(position& pos, const char* text) {
    const int index = parse_coord_move(pos, text);
    if (index < 0) return typed_move_outcome::not_a_move;
    if (!game_history_has_room(pos)) return typed_move_outcome::history_full;
    if (!makemove(pos, pos.move_stack[index].m)) return typed_move_outcome::illegal;
    return typed_move_outcome::played;
}

// Coordinate text of a move ("e2e4", "e7e8q", "null"), in a buffer of the calling thread's own.
const char* move_to_text(move m) {
    thread_local char text[MOVE_TEXT_SIZE];
    if (m == NULL_MOVE) return "null";
    const int from = move_from(m);
    const int to = move_to(m);
    text[0] = file_char(from);
    text[1] = rank_char(from);
    text[2] = file_char(to);
    text[3] = rank_char(to);
    text[4] = promotion_letter(move_promote(m));
    text[5] = '\0';
    return text;
}

// Coordinate text of a move with the variant's promotion letters.
const char* move_to_text(const variant_rules& v, move m) {
    const char* text = move_to_text(m);
    if (m == NULL_MOVE || !(move_bits(m) & MOVE_PROMOTE)) return text;
    thread_local char variant_text[MOVE_TEXT_SIZE];
    std::snprintf(variant_text, sizeof variant_text, "%.4s%c", text, to_lower(variant_piece_letter(v, move_promote(m))));
    return variant_text;
}

// Short text of a move in the position before it: piece letter, capture mark, target, promotion.
const char* move_to_piece_text(const position& pos, move m) {
    thread_local char text[MOVE_TEXT_SIZE];
    if (m == NULL_MOVE) return "null";
    const int from = move_from(m);
    const int to = move_to(m);
    int n = 0;
    if (pos.piece[from] != PAWN && pos.piece[from] != EMPTY) text[n++] = piece_letters[pos.piece[from]];
    if (pos.color[to] != EMPTY) text[n++] = 'x';
    text[n++] = file_char(to);
    text[n++] = rank_char(to);
    if (move_bits(m) & MOVE_PROMOTE) {
        text[n++] = '=';
        const char letter = promotion_letter(move_promote(m));
        if (letter) text[n++] = letter;
    }
    text[n] = '\0';
    return text;
}

// Display letter of a square's content.
char piece_char(int c, int p) {
    if (c == LIGHT) return piece_letters[p];
    if (c == DARK) return to_lower(piece_letters[p]);
    return '.';
}

// Writes a square as file letter and rank digit.
void print_square(int square) { std::printf("%c%d", file_char(square), rank_number(square)); }

// The game since the set-up position in short notation, replaying it move by move; the side to move
// is left as it was, also when it was set by hand after the last move.
void print_history(position& pos) {
    const int side_to_move = pos.side;
    const int n = pos.game_ply;
    for (int i = 0; i < n; ++i) takeback(pos);
    for (int i = 0; i < n; ++i) {
        const move m = pos.game_history[i].m;
        if (pos.side != pos.game_history[i].mover) set_side(pos, pos.game_history[i].mover);
        std::printf("%s ", move_to_piece_text(pos, m));
        if (m != NULL_MOVE)
            makemove(pos, m);
        else
            make_null_move(pos);
    }
    if (pos.side != side_to_move) set_side(pos, side_to_move);
    std::printf("\n");
}

// Prints the moves of the game since the position was set up.
void print_game_line(const position& pos) {
    for (int i = 0; i < pos.game_ply; ++i) std::printf("%s ", move_to_text(pos.game_history[i].m));
    std::printf("\n");
}

// The board diagram, rank 8 on top.
void display_board(const position& pos) {
    for (int s = 0; s < SQUARES; ++s) {
        if (s % FILES == 0) std::printf("\n%d ", rank_number(s));
        std::printf("%c ", piece_char(pos.color[s], pos.piece[s]));
    }
    std::printf("\n\n  ");
    for (int f = 0; f < FILES; ++f) std::printf("%c ", 'a' + f);
    std::printf("\n\n");
}

// The piece lists of both sides in slot order, then the board2pl grid.
void print_piecelist(const position& pos) {
    const char* headings[2] = {"white:\n", "black:\n"};
    for (int c = LIGHT; c <= DARK; ++c) {
        std::printf("%s", headings[c]);
        for (int p = PAWN; p <= KING; ++p) {
            std::printf("%c ", piece_letters[p]);
            for (int i = 0; i < pos.piecelist[c][p].count; ++i) {
                print_square(pos.piecelist[c][p].squares[i]);
                std::printf(" ");
            }
            std::printf("\n");
        }
    }
    print_board2pl(pos);
}

// The board2pl table as a grid, rank 8 on top.
void print_board2pl(const position& pos) {
    for (int s = 0; s < SQUARES; ++s) {
        if (s % FILES == 0) std::printf("\n%d ", rank_number(s));
        std::printf("%02d ", pos.board2pl[s]);
    }
    std::printf("\n\n   ");
    for (int f = 0; f < FILES; ++f) std::printf("%c  ", 'a' + f);
    std::printf("\n\n");
}
