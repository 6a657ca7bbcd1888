// keldra-datagen: one shard of training data, self-play games of the playing search written as
// sample lines (learn/data_format.h). The same seed, shard, game count, nodes, evaluation and
// variant give the same file.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "learn/classic_evaluation.h"
#include "learn/command_line.h"
#include "learn/data_format.h"
#include "learn/random.h"
#include "learn/random_array.h"
#include "learn/self_play.h"
#include "play/evaluator.h"
#include "play/network_store.h"
#include "rules/fen.h"
#include "rules/keys.h"
#include "rules/variant_rules.h"

namespace {

// Turns a command line into one file of self-play samples. main reads the options into a
// run_settings, opens the output, readies the key and evaluation tables, and hands over to
// run_shard, which writes the provenance line and then plays game after game. Each game gets its
// own random source, a variant chosen by its number and a start position; its kept positions are
// written before the next game begins, and a tally gathers the log figures. Samples go to the
// file, progress and errors to standard error.
constexpr const char* USAGE =
    "usage: keldra-datagen --out FILE [--seed S] [--shard K] [--games N] [--nodes M]\n"
    "                      [--eval classic|learned|network] [--network FILE]\n"
    "                      [--variant both|all|gothic|capablanca|embassy|janus|caparandom]\n"
    "Plays N self-play games (default 100) of the playing search at M nodes per move (default 5000)\n"
    "and writes the quiet end of each move's principal variation with the game's result to FILE.\n"
    "--eval network evaluates with the network file FILE.\n"
    "Games of a shard are numbered from 0; with --variant both (the default) the even ones start\n"
    "from the gothic arrangement, the odd ones from the capablanca one; with --variant all game n\n"
    "plays variant n mod 5 in the order above. Caparandom games start from random arrays.\n";
// The least time between progress lines. It is tested only after a game ends, so with games of 12
// seconds the first line comes at 36 seconds and the next at 72.
constexpr int PROGRESS_SECONDS = 30;
constexpr const char* BOTH_VARIANTS = "both";
constexpr const char* ALL_VARIANTS = "all";

// The index of a variant's name among the board's variants, or -1.
int variant_named(const char* name) {
    // An exact, case-sensitive match; the index found also serves as the index into
    // BOARD_VARIANTS.
    for (int v = 0; v < BOARD_VARIANT_COUNT; ++v)
        if (std::strcmp(BOARD_VARIANTS[v].name, name) == 0) return v;
    return -1;
}

// All that a run depends on. The node count sits both in the provenance and in the game settings,
// and read_settings fills the two from one value so that the file's first line tells what the
// searches used.
struct run_settings {
    learn::data_provenance provenance;
    learn::game_settings game;
    std::string out;
};

// The options, checked; false (with a message) when they do not make a run.
bool read_settings(learn::command_line& line, run_settings& s) {
    learn::data_provenance& p = s.provenance;
    p.seed = line.number("seed", 1);
    p.shard = line.number("shard", 0);
    // The lower bound of 1 makes "--games 0" a fault.
    p.games = static_cast<int>(line.number("games", 100, 1));
    p.nodes = line.number("nodes", 5000, 1);
    const std::string eval = line.text("eval", "learned");
    const std::string variant = line.text("variant", BOTH_VARIANTS);
    const std::string network = line.text("network", "");
    s.out = line.text("out", "");
    s.game.nodes = p.nodes;
    // The fixed arrays cut a long text to 15 characters. The accepted names all fit, and the
    // checks below look at the full strings, so a cut name never passes as a good one.
    std::snprintf(p.evaluation, sizeof p.evaluation, "%s", eval.c_str());
    std::snprintf(p.variant, sizeof p.variant, "%s", variant.c_str());
    // The first fault in this order is the one reported. The chain must come after the number()
    // calls above, since a malformed number is noted in the command line only when it is read. The
    // network test compares two conditions: "--eval network" without a file fails, and so does a
    // file given with "--eval classic".
    const char* fault = !line.fault().empty()                    ? line.fault().c_str()
                        : s.out.empty()                          ? "--out FILE is needed"
                        : !line.plain().empty()                  ? "no plain argument is taken"
                        : eval != "classic" && eval != "learned" && eval != "network"
                            ? "--eval is classic, learned or network"
                        : (eval == "network") != !network.empty() ? "--network FILE goes with --eval network"
                        : variant != BOTH_VARIANTS && variant != ALL_VARIANTS && variant_named(variant.c_str()) < 0
                            ? "--variant is both, all, gothic, capablanca, embassy, janus or caparandom"
                            : nullptr;
    if (fault != nullptr) {
        std::fprintf(stderr, "keldra-datagen: %s\n%s", fault, USAGE);
        return false;
    }
    s.game.evaluation = eval == "classic"   ? &learn::CLASSIC_EVALUATION
                        : eval == "network" ? &play::NETWORK_EVALUATION
                                            : &play::LEARNT_EVALUATION;
    if (eval != "network") return true;
    // A null return means the file was taken; otherwise the text says why it was refused. This
    // runs before main opens the output, so a refused network leaves an existing output file as it
    // was.
    if (const char* refused = play::use_network_file(network)) {
        std::fprintf(stderr, "keldra-datagen: %s: %s\n", network.c_str(), refused);
        return false;
    }
    return true;
}

// The variant of game `number` under the --variant setting.
const board_variant& variant_of_game(const char* setting, int number) {
    // With five variants, game 7 plays index 2 and game 10 starts again at index 0.
    if (std::strcmp(setting, ALL_VARIANTS) == 0) return BOARD_VARIANTS[number % BOARD_VARIANT_COUNT];
    if (std::strcmp(setting, BOTH_VARIANTS) == 0)
        return BOARD_VARIANTS[number % 2 == 0 ? GOTHIC_VARIANT : CAPABLANCA_VARIANT];
    // The index cannot be -1 here, because read_settings has turned away names that are not in the
    // table.
    return BOARD_VARIANTS[variant_named(setting)];
}

// The start of a game in its variant: the variant's start position, or a random array.
void start_of_game(const board_variant& variant, learn::random_source& random, char* fen) {
    // A variant without a fixed king file has no single start position. Its array is drawn from
    // the game's own random source, before play_game draws from the same source, so the order of
    // these two calls is part of what makes a game repeatable.
    if (variant.rules.castling.king_file == NO_FILE)
        learn::random_array_fen(random, fen, FEN_TEXT_SIZE);
    else
        std::snprintf(fen, FEN_TEXT_SIZE, "%s", variant.start_fen);
}

// What the shard's games came to, for the log.
struct tally {
    long long positions = 0;
    long long plies = 0;
    // Black's wins are at 0, draws at 1 and White's wins at 2; log_progress prints them the other
    // way round, White's wins first.
    int results[3] = {0, 0, 0};  // by learn::game_result
    int ends[static_cast<int>(learn::game_end::END_KINDS)] = {};
    int openings_redrawn = 0;

    void add(const learn::played_game& g) {
        positions += static_cast<long long>(g.positions.size());
        plies += g.plies;
        ++results[static_cast<int>(g.result)];
        ++ends[static_cast<int>(g.end)];
        // The first opening drawn is not a repeat: a game that drew three adds two.
        openings_redrawn += g.openings_drawn - 1;
    }
};

// Seconds since `start`.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One progress or summary line on standard error.
void log_progress(const run_settings& s, int games, const tally& t, double seconds, bool final) {
    std::fprintf(stderr, "shard %llu: %d/%d games (+%d =%d -%d), %lld positions, %.1f s, %.1f positions/s\n",
                 static_cast<unsigned long long>(s.provenance.shard), games, s.provenance.games,
                 t.results[static_cast<int>(learn::game_result::white_wins)],
                 t.results[static_cast<int>(learn::game_result::draw)],
                 t.results[static_cast<int>(learn::game_result::black_wins)], t.positions, seconds,
                 seconds > 0 ? static_cast<double>(t.positions) / seconds : 0.0);
    if (!final) return;
    std::fprintf(stderr, "shard %llu: %.1f plies a game, openings drawn again %d; ends:",
                 static_cast<unsigned long long>(s.provenance.shard),
                 games > 0 ? static_cast<double>(t.plies) / games : 0.0, t.openings_redrawn);
    for (int e = 0; e < static_cast<int>(learn::game_end::END_KINDS); ++e)
        std::fprintf(stderr, "%s %s %d", e > 0 ? "," : "", learn::GAME_END_NAMES[e], t.ends[e]);
    std::fprintf(stderr, "\n");
}

// Writes a game's kept positions with its result.
bool write_game(std::FILE* out, const learn::played_game& g) {
    char line[learn::DATA_LINE_SIZE];
    for (const learn::kept_position& k : g.positions) {
        const int n = learn::format_sample_line(line, sizeof line, k.fen, g.result, k.score);
        // The length leaves out the closing zero byte, so only the text and its line end reach the
        // file.
        if (std::fwrite(line, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) return false;
    }
    return true;
}

// Plays the shard's games into the open file; false when writing fails.
bool run_shard(const run_settings& s, std::FILE* out) {
    char line[learn::DATA_LINE_SIZE];
    const int n = learn::format_provenance_line(line, sizeof line, s.provenance);
    if (std::fwrite(line, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) return false;
    learn::self_play_engine engine;
    learn::played_game game;
    tally t;
    const auto start = std::chrono::steady_clock::now();
    double last_report = 0;
    for (int g = 0; g < s.provenance.games; ++g) {
        // Seeding from the seed, shard and game number keeps a game's random draws independent of
        // how many the earlier games made.
        learn::random_source random(learn::game_seed(s.provenance.seed, s.provenance.shard, static_cast<uint64_t>(g)));
        const board_variant& variant = variant_of_game(s.provenance.variant, g);
        char start_fen[FEN_TEXT_SIZE];
        start_of_game(variant, random, start_fen);
        engine.play_game(s.game, start_fen, random, game, variant.rules);
        if (!write_game(out, game)) return false;
        t.add(game);
        const double seconds = seconds_since(start);
        if (seconds - last_report >= PROGRESS_SECONDS) {
            last_report = seconds;
            log_progress(s, g + 1, t, seconds, false);
        }
    }
    log_progress(s, s.provenance.games, t, seconds_since(start), true);
    return true;
}

}  // namespace

// Reads the options, readies the position tables and both evaluations, and writes the shard.
int main(int argc, char** argv) {
    learn::command_line line(argc, argv, {"seed", "shard", "games", "nodes", "eval", "variant", "out", "network"});
    run_settings s;
    if (!read_settings(line, s)) return 2;
    // Opening for writing empties an existing file, so it waits until the options have been
    // accepted.
    std::FILE* out = std::fopen(s.out.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "keldra-datagen: cannot write %s\n", s.out.c_str());
        return 1;
    }
    // The keys must be filled before any position is hashed: while they are all zero, different
    // positions would share one key.
    init_hashpieces();
    learn::prepare_classic_evaluation();
    const bool written = run_shard(s, out);
    // fclose stands first so that the file is closed even after a failed write. It also flushes
    // the buffered rest, so a full disk may show up only here.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "keldra-datagen: writing %s failed\n", s.out.c_str());
        return 1;
    }
    return 0;
}
