// One self-play game of the playing search at a fixed number of nodes per move, from a random short
// opening, with the quiet position at the end of each move's principal variation kept for the data.
#pragma once

#include <cstdint>
#include <vector>

#include "learn/adjudication.h"
#include "learn/data_format.h"
#include "learn/random.h"
#include "play/table.h"
#include "play/worker.h"
#include "rules/fen.h"
#include "rules/variant_rules.h"

namespace learn {

constexpr const char* GOTHIC_START_FEN = START_FEN;
constexpr const char* CAPABLANCA_START_FEN = "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq -";

// The notation of the samples' FEN text, whatever the variant: every reader of the data sets up
// positions by it (the archbishop as A, castling rights as KQkq, which no evaluation reads).
inline constexpr variant_rules SAMPLE_NOTATION = GOTHIC_RULES;

struct game_settings {
    uint64_t nodes = 5000;  // per move
    const play::evaluator* evaluation = &play::LEARNT_EVALUATION;
    int opening_min_plies = 4;  // random legal moves before the searches take over
    int opening_max_plies = 8;
    int opening_score_limit = 400;  // an opening the first search scores beyond this is drawn again
    adjudication_rules adjudication;
};

// How a game ended.
enum class game_end {
    mate,
    stalemate,
    repetition,
    fifty_moves,
    bare_minor,
    adjudicated_win,
    adjudicated_draw,
    too_long,
    END_KINDS
};

// The names of the ends, as the generator's log prints them.
constexpr const char* GAME_END_NAMES[static_cast<int>(game_end::END_KINDS)] = {
    "mate", "stalemate", "repetition", "fifty moves", "bare minor", "adjudicated win", "adjudicated draw", "too long"};

// A position kept from a game: the end of a principal variation and the search's score (White's view).
struct kept_position {
    char fen[FEN_TEXT_SIZE];
    int score;
};

struct played_game {
    game_result result;
    game_end end;
    int plies;           // from the start position, the opening included
    int openings_drawn;  // openings tried, the one played included
    std::vector<kept_position> positions;
};

// The search's own state for a run of games: its worker and a small table.
class self_play_engine {
public:
    self_play_engine();
    ~self_play_engine();
    self_play_engine(const self_play_engine&) = delete;
    self_play_engine& operator=(const self_play_engine&) = delete;

    // Plays one game from `start_fen` under the variant's rules with openings drawn from `random`;
    // the position afterwards is the game's last.
    void play_game(const game_settings& settings, const char* start_fen, random_source& random, played_game& out,
                   const variant_rules& rules = GOTHIC_RULES);

private:
    play::worker* worker_;
    void* table_memory_;
    play::transposition_table table_;
};

}  // namespace learn
