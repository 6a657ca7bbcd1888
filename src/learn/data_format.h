// The training data's plain line format, written by the generator and read by the tuner. Files merge
// by concatenation. A sample line is
//     <FEN: board, side, castling, en passant> | <result> | <score>
// with the game's result from White's view ("1", "0.5" or "0") and the search's score of the move in
// centipawns from White's view (a second label a later fit may mix in). A line starting with '#' is a
// comment; the generator starts each file with its provenance:
//     # keldra-datagen seed=S shard=K games=N nodes=M eval=classic|learned variant=gothic|capablanca|both
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/fen.h"

namespace learn {

// A game's result from White's view.
enum class game_result { black_wins, draw, white_wins };

// White's score of a result: 0, 0.5 or 1.
double result_value(game_result r);

// One position of the data.
struct data_sample {
    char fen[FEN_TEXT_SIZE];
    double result;  // 0, 0.5 or 1, from White's view
    int score;      // centipawns, White's view
};

// What one shard was made with.
struct data_provenance {
    uint64_t seed;
    uint64_t shard;
    int games;
    uint64_t nodes;
    char evaluation[16];
    char variant[16];
};

// Room for any line the generator writes.
constexpr int DATA_LINE_SIZE = FEN_TEXT_SIZE + 64;

// Writes a sample line with its line end into buf; returns its length.
int format_sample_line(char* buf, size_t size, const char* fen, game_result result, int score);
// Reads a sample line (its line end optional); false when it is not one.
bool parse_sample_line(const char* line, data_sample& out);

// Writes the provenance comment with its line end into buf; returns its length.
int format_provenance_line(char* buf, size_t size, const data_provenance& p);
// Reads a provenance comment; false when the line is not one.
bool parse_provenance_line(const char* line, data_provenance& out);

// Whether a line is a comment or blank (no sample).
bool is_comment_line(const char* line);

}  // namespace learn
