// Consistency checks: each compares a maintained table with its recomputation from the board.
#include "rules/check.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rules/notation.h"
#include "rules/position.h"

namespace {

// Prints the game so far and ends the process: the end of every fatal range check.
[[noreturn]] void fail_with_game_line(const position& pos) {
    // The line comes first because std::exit never returns. The caller's message has no newline,
    // and still reaches the output since std::exit flushes the standard streams.
    print_game_line(pos);
    std::exit(1);
}

}  // namespace

// Both kings stand where king_square says (a side without a king fails).
int check_kings(const position& pos) {
    const int light = pos.king_square[LIGHT];
    const int dark = pos.king_square[DARK];
    // NO_SQUARE is tested first, so the short circuit keeps it from being used as an index into
    // piece.
    if (light == NO_SQUARE || pos.piece[light] != KING) {
        std::printf("light king piece not correct");
        return 1;
    }
    if (dark == NO_SQUARE || pos.piece[dark] != KING) {
        std::printf("dark king piece not correct");
        return 1;
    }
    // The piece code alone does not tell the side, so a king_square pointing at the other side's
    // king passes the tests above and fails only here.
    if (pos.color[light] != LIGHT) {
        std::printf("color lightking not correct");
        return 1;
    }
    if (pos.color[dark] != DARK) {
        std::printf("color darkking not correct");
        return 1;
    }
    // The int checks return 0 for agreement and 1 for a mismatch and leave the reaction to the
    // caller, while the mailbox and range checks end the process.
    return 0;
}

// The two mailbox tables are inverse to each other.
void check_mailbox() {
    for (int s = 0; s < SQUARES; ++s) {
        const int m = mailbox80_to_144[s];
        // Passing for every s also proves that no two squares share a mailbox index, since one
        // entry cannot give back two squares. Entries of the larger table that no square maps to
        // are not looked at.
        if (mailbox144_to_80[m] != s) {
            std::printf("mailbox80_to_144[%d]=%d, mailbox144_to_80[%d]=%d\n", s, m, m, mailbox144_to_80[m]);
            std::exit(1);
        }
    }
}

// c is LIGHT or DARK.
void check_color_range(const position& pos, int c) {
    if (c == LIGHT || c == DARK) return;
    std::printf("colour is wrong %d", c);
    fail_with_game_line(pos);
}

// s is a square of the board.
void check_square_range(const position& pos, int s) {
    if (s >= 0 && s < SQUARES) return;
    std::printf("field is wrong %d", s);
    fail_with_game_line(pos);
}

// p is a piece code.
void check_piece_range(const position& pos, int p) {
    // Relies on the piece codes running without a gap from PAWN to KING, as the loop over the
    // lists in check_piecelist does too.
    if (p >= PAWN && p <= KING) return;
    std::printf("piece is wrong %d", p);
    fail_with_game_line(pos);
}

// Both keys equal their recomputation (which stays in place).
int check_keys(position& pos) {
    // Both keys are saved first because compute_hash overwrites them in pos. After a mismatch pos
    // therefore holds the recomputed keys, and a second call finds nothing to report.
    const uint64_t old_hash = pos.dynhash;
    const uint64_t old_pawn_hash = pos.pawn_dynhash;
    compute_hash(pos);
    if (old_hash != pos.dynhash) {
        std::printf("old_hash=%" PRIu64 " dynhash=%" PRIu64 "\n", old_hash, pos.dynhash);
        return 1;
    }
    if (old_pawn_hash != pos.pawn_dynhash) {
        std::printf("old_pawn_dynhash=%" PRIu64 " pawn_dynhash=%" PRIu64 "\n", old_pawn_hash, pos.pawn_dynhash);
        return 1;
    }
    return 0;
}

// Material sums equal their recomputation (which stays in place).
int check_material(position& pos) {
    // Copied before init_material replaces the sums. The comparisons stop at the first difference,
    // so one message does not mean that the other sums agreed.
    const int old_pieces[2] = {pos.piece_material[LIGHT], pos.piece_material[DARK]};
    const int old_pawns[2] = {pos.pawn_material[LIGHT], pos.pawn_material[DARK]};
    init_material(pos);
    if (old_pieces[LIGHT] != pos.piece_material[LIGHT]) {
        std::printf("Light piece material is not right\n");
        return 1;
    }
    if (old_pieces[DARK] != pos.piece_material[DARK]) {
        std::printf("Dark piece material is not right\n");
        return 1;
    }
    if (old_pawns[LIGHT] != pos.pawn_material[LIGHT]) {
        std::printf("Light pawn material is not right\n");
        return 1;
    }
    if (old_pawns[DARK] != pos.pawn_material[DARK]) {
        std::printf("Dark pawn material is not right\n");
        return 1;
    }
    return 0;
}

// pawn_rank equals its recomputation (which stays in place).
int check_pawn_rank(position& pos) {
    int old_rank[2][PAWN_RANK_FILES];
    std::memcpy(old_rank, pos.pawn_rank, sizeof old_rank);
    init_pawn_rank(pos);
    for (int c = LIGHT; c <= DARK; ++c) {
        // Runs over the whole row, including index 0, which print_pawn_ranks leaves out; a
        // mismatch there shows only in the message with the indices.
        for (int i = 0; i < PAWN_RANK_FILES; ++i) {
            if (old_rank[c][i] == pos.pawn_rank[c][i]) continue;
            display_board(pos);
            std::printf("old_pawn_rank[%d][%d] contains %d expected %d\n", c, i, old_rank[c][i], pos.pawn_rank[c][i]);
            std::printf("pawn_rank in program:\n");
            print_pawn_ranks(old_rank);
            std::printf("new pawn_ranks:\n");
            print_pawn_ranks(pos.pawn_rank);
            return 1;
        }
    }
    return 0;
}

// No pawn stands on rank 8 or rank 1; reports every offender.
int check_back_rank_pawns(const position& pos) {
    int found = 0;
    for (int i = 0; i < FILES; ++i) {
        // Pairs a square of the first row with its mirror through the board's centre: with 10
        // files and 80 squares, i = 0 gives 0 and 79, i = 9 gives 9 and 70, so both end rows are
        // covered.
        for (int s : {i, SQUARES - 1 - i}) {
            if (pos.piece[s] != PAWN) continue;
            std::printf("pawn on place %d is not possible\n", s);
            found = 1;
        }
    }
    return found;
}

// Piece lists, board2pl, color and piece agree.
int check_piecelist(const position& pos) {
    int listed = 0;
    for (int c = LIGHT; c <= DARK; ++c) {
        for (int p = PAWN; p <= KING; ++p) {
            for (int k = 0; k < pos.piecelist[c][p].count; ++k) {
                const int s = pos.piecelist[c][p].squares[k];
                ++listed;
                if (pos.color[s] != c) {
                    std::printf("color[%d]=%d does not match with %d\n", s, pos.color[s], c);
                } else if (pos.piece[s] != p) {
                    std::printf("piece[%d]=%d does not match with %d\n", s, pos.piece[s], p);
                } else if (pos.board2pl[s] != k) {
                    std::printf("board2pl[%d]=%d does not match with piecenr in piecelist=%d\n", s, pos.board2pl[s], k);
                } else {
                    // Reached only when color, piece and board2pl all agree; any mismatch falls
                    // through to the dump and the failure. As board2pl holds one place per square,
                    // a square listed twice fails here too.
                    continue;
                }
                print_piecelist(pos);
                return 1;
            }
        }
    }
    // The walk over the lists cannot notice a piece that stands on the board but is in no list.
    // Counting the board does: 31 listed against 32 occupied squares fails below. Squares are
    // counted by piece and by color separately, so a square set in just one of the two is found as
    // well.
    int occupied_squares = 0;
    int colored = 0;
    for (int s = 0; s < SQUARES; ++s) {
        if (pos.piece[s] != EMPTY) ++occupied_squares;
        if (pos.color[s] == EMPTY) {
            if (pos.board2pl[s] != -1) {
                std::printf("board2pl[%d] = %d, is not empty and the color is %d\n", s, pos.board2pl[s], pos.color[s]);
                print_piecelist(pos);
                return 1;
            }
        } else {
            ++colored;
        }
    }
    if (listed != occupied_squares) {
        std::printf("Aantal %d does not match with aantal_pieces %d\n", listed, occupied_squares);
        return 1;
    }
    if (listed != colored) {
        std::printf("Aantal %d does not match with aantal_colors %d\n", listed, colored);
        return 1;
    }
    return 0;
}

// The square sets agree with the board: every set rebuilt from color and piece, compared whole.
int check_square_sets(const position& pos) {
    square_set all = 0;
    square_set own[2] = {0, 0};
    square_set diagonal[2] = {0, 0};
    square_set line[2] = {0, 0};
    square_set jump[2] = {0, 0};
    for (int s = 0; s < SQUARES; ++s) {
        // Also keeps EMPTY from being used as an index into the per-side sets below.
        if (pos.color[s] == EMPTY) continue;
        const int c = pos.color[s];
        all |= square_bit(s);
        own[c] |= square_bit(s);
        // Separate tests rather than a chain, so a piece that passes more than one enters each
        // matching set.
        if (moves_diagonally(pos.piece[s])) diagonal[c] |= square_bit(s);
        if (moves_along_lines(pos.piece[s])) line[c] |= square_bit(s);
        if (jumps_like_knight(pos.piece[s])) jump[c] |= square_bit(s);
    }
    const char* wrong = nullptr;
    if (all != pos.occupied) wrong = "occupied";
    // Stops once a name is set, so the message gives the first set that differs.
    for (int c = LIGHT; c <= DARK && wrong == nullptr; ++c) {
        if (own[c] != pos.color_sets[c]) wrong = "color_sets";
        else if (diagonal[c] != pos.diagonal_movers[c]) wrong = "diagonal_movers";
        else if (line[c] != pos.line_movers[c]) wrong = "line_movers";
        else if (jump[c] != pos.knight_jumpers[c]) wrong = "knight_jumpers";
    }
    if (wrong == nullptr) return 0;
    std::printf("square set %s does not match the board\n", wrong);
    return 1;
}

// Lists a pawn-rank table, one line per file.
void print_pawn_ranks(const int table[2][PAWN_RANK_FILES]) {
    // File f is kept at index f + 1, so an index 4 in check_pawn_rank's message is the line
    // printed here with 3.
    for (int f = 0; f < FILES; ++f) std::printf("light[%d]=%d dark [%d]=%d\n", f, table[LIGHT][f + 1], f, table[DARK][f + 1]);
}
