// Centring, rounding and writing the fitted weights.
#include "learn/weights_file.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace learn {

namespace {

constexpr int PAIRS_PER_LINE = 8;

// Whether a kind can stand on a square at all (pawns never stand on the first or last rank).
bool reachable(int kind, int square) {
    const int rank = square / FILES;
    return kind != PAWN || (rank != 0 && rank != RANKS - 1);
}

// The weights of one table moved by the mean of their values, weighted by their presence, into a
// material value; each half (middle game, endgame) by its own presence.
struct table_run {
    int first;     // the table's first weight
    int count;     // its weights
    int material;  // the material weight that takes the mean; -1: none (the king's)
};

// Moves the mean of the run's weights that `use` admits into its material value, unless a slot of the
// half concerned is frozen.
template <typename Admits>
void center_run(weight_vector& w, const std::vector<double>& presence, const std::vector<bool>& frozen,
                const table_run& run, Admits use) {
    for (size_t half = 0; half < 2; ++half) {
        const size_t material = 2 * static_cast<size_t>(run.material) + half;
        bool fixed = run.material >= 0 && frozen[material];
        double sum = 0;
        double weight = 0;
        for (int i = 0; i < run.count; ++i) {
            if (!use(i)) continue;
            const size_t slot = 2 * static_cast<size_t>(run.first + i) + half;
            fixed = fixed || frozen[slot];
            sum += w[slot] * presence[slot];
            weight += presence[slot];
        }
        if (weight == 0 || fixed) continue;
        const double mean = sum / weight;
        for (int i = 0; i < run.count; ++i)
            if (use(i)) w[2 * static_cast<size_t>(run.first + i) + half] -= mean;
        if (run.material >= 0) w[material] += mean;
    }
}

// "0-3, 7, 9-12" for a set of numbers.
std::string ranges(const std::set<uint64_t>& numbers) {
    std::string text;
    for (auto it = numbers.begin(); it != numbers.end();) {
        const uint64_t first = *it;
        uint64_t last = first;
        while (++it != numbers.end() && *it == last + 1) last = *it;
        if (!text.empty()) text += ", ";
        text += std::to_string(first);
        if (last != first) text += "-" + std::to_string(last);
    }
    return text;
}

// The header comment of the file.
void write_header(std::FILE* out, const fit_summary& s) {
    std::fprintf(out,
                 "// The playing evaluation's weights, as the tuner writes them: one (middle game, endgame) pair per\n"
                 "// weight, in the order of the groups of play/eval_params.h.\n"
                 "// Provenance: written by keldra-tune (`make tune` makes it again), do not edit by hand.\n");
    std::fprintf(out, "// Data: %zu positions, %zu fitted and the last %zu held out, from", s.fitted + s.held_out,
                 s.fitted, s.held_out);
    for (const std::string& f : s.files) std::fprintf(out, " %s", f.c_str());
    std::fprintf(out, "\n");
    for (const std::string& line : describe_provenance(s.provenance)) std::fprintf(out, "//   %s\n", line.c_str());
    std::fprintf(
        out, "// Label: the game result%s; expected result 1 / (1 + 10^(-K x score / 400)), K = %.4f\n",
        s.score_weight > 0 ? (" mixed at " + std::to_string(s.score_weight) + " with the expected result of the data's score (its K " +
                              std::to_string(s.score_scale) + ")").c_str()
                           : "",
        s.scale);
    std::fprintf(out, "// Mean squared error, before -> after: fitted %.6f -> %.6f", s.fitted_before, s.fitted_after);
    if (s.held_out > 0) std::fprintf(out, ", held out %.6f -> %.6f", s.held_out_before, s.held_out_after);
    std::fprintf(out, "\n// %d epochs of Adam over the whole set from %s, rate %g, pull to zero %g, %d threads%s%s\n",
                 s.epochs, s.start.c_str(), s.rate, s.pull, s.threads,
                 s.frozen.empty() ? "" : "; kept fixed: ", s.frozen.c_str());
    std::fprintf(out, "// Command: %s\n", s.command.c_str());
}

}  // namespace

// Every kind's square table (its reachable squares) and mobility table.
void center_tables(weight_vector& w, const std::vector<double>& presence, const std::vector<bool>& frozen) {
    for (int p = PAWN; p < PIECE_KINDS; ++p) {
        // The king's material is never counted (both sides have one), so its means go nowhere.
        const int material = p == KING ? -1 : play::param_index(play::GROUP_MATERIAL, p);
        const table_run squares{play::param_index(play::GROUP_SQUARE, p * SQUARES), SQUARES, material};
        center_run(w, presence, frozen, squares, [p](int s) { return reachable(p, s); });
        if (p == PAWN) continue;
        const table_run mobility{play::param_index(play::GROUP_MOBILITY, play::MOBILITY_STARTS[p]),
                                 play::MOBILITY_COUNTS[p], material};
        center_run(w, presence, frozen, mobility, [](int) { return true; });
    }
}

// Each weight to the nearest integer.
weight_vector rounded(const weight_vector& w) {
    weight_vector r(w.size());
    for (size_t i = 0; i < w.size(); ++i) r[i] = std::round(w[i]);
    return r;
}

// Shards grouped by their settings, with their numbers as ranges and their games added up.
std::vector<std::string> describe_provenance(const std::vector<data_provenance>& shards) {
    using settings = std::tuple<uint64_t, uint64_t, std::string, std::string>;  // seed, nodes, eval, variant
    std::map<settings, std::pair<std::set<uint64_t>, long long>> runs;          // shards and games
    for (const data_provenance& p : shards) {
        auto& run = runs[settings{p.seed, p.nodes, p.evaluation, p.variant}];
        run.first.insert(p.shard);
        run.second += p.games;
    }
    std::vector<std::string> lines;
    for (const auto& [key, run] : runs) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "keldra-datagen seed %" PRIu64 ": %zu shards (%s), %lld games, %" PRIu64
                      " nodes per move, %s evaluation, %s start arrangements",
                      std::get<0>(key), run.first.size(), ranges(run.first).c_str(), run.second, std::get<1>(key),
                      std::get<2>(key).c_str(), std::get<3>(key).c_str());
        lines.push_back(line);
    }
    return lines;
}

// The header comment, then the table in group order, eight pairs a line.
bool write_weights_file(const char* path, const weight_vector& w, const fit_summary& summary) {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return false;
    write_header(out, summary);
    std::fprintf(out, "#pragma once\n\n#include \"play/eval_params.h\"\n\nnamespace play {\n\n");
    std::fprintf(out, "inline constexpr score_pair EVAL_WEIGHTS[PARAM_COUNT] = {\n");
    for (int g = 0; g < play::GROUP_COUNT; ++g) {
        std::fprintf(out, "    // %s\n", play::GROUP_NAMES[g]);
        for (int i = 0; i < play::GROUP_SIZES[g]; ++i) {
            const size_t at = 2 * static_cast<size_t>(play::GROUP_STARTS[g] + i);
            const bool starts_line = i % PAIRS_PER_LINE == 0;
            const bool ends_line = i % PAIRS_PER_LINE == PAIRS_PER_LINE - 1 || i == play::GROUP_SIZES[g] - 1;
            std::fprintf(out, "%s{%d, %d},%s", starts_line ? "    " : "", static_cast<int>(std::lround(w[at])),
                         static_cast<int>(std::lround(w[at + 1])), ends_line ? "\n" : " ");
        }
    }
    std::fprintf(out, "};\n\n}  // namespace play\n");
    return std::fclose(out) == 0;
}

}  // namespace learn
