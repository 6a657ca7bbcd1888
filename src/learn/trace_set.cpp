// Reading data files: each sample set up from its FEN, traced by the playing evaluation and packed.
#include "learn/trace_set.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "play/eval_weights.h"
#include "play/evaluate.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/position.h"

namespace learn {

namespace {

// The integer blend of the evaluation and the float one of the fit differ by rounding alone.
constexpr double TRACE_ROUNDING_SLACK = 2.0;

// Packs the current trace into the set with the sample's labels; returns the linear score of the
// packed coefficients with the compiled weights (White's view).
double pack_position(const play::eval_trace& trace, const data_sample& sample, trace_set& set) {
    traced_position p{};
    p.first = static_cast<uint32_t>(set.entries.size());
    p.mg_share = static_cast<float>(trace.phase) / play::MAX_PHASE;
    p.eg_share = static_cast<float>(trace.scale) / play::SCALE_FULL *
                 static_cast<float>(play::MAX_PHASE - trace.phase) / play::MAX_PHASE;
    p.result = static_cast<float>(sample.result);
    p.score = static_cast<float>(sample.score);
    double mg = 0;
    double eg = 0;
    for (int i = 0; i < play::PARAM_COUNT; ++i) {
        const int c = trace.coefficient[i];
        if (c == 0) continue;
        set.entries.push_back({static_cast<uint16_t>(i), static_cast<int16_t>(c)});
        set.presence[2 * static_cast<size_t>(i)] += p.mg_share;
        set.presence[2 * static_cast<size_t>(i) + 1] += p.eg_share;
        mg += static_cast<double>(play::EVAL_WEIGHTS[i].mg) * c;
        eg += static_cast<double>(play::EVAL_WEIGHTS[i].eg) * c;
    }
    p.count = static_cast<uint16_t>(set.entries.size() - p.first);
    set.positions.push_back(p);
    return mg * p.mg_share + eg * p.eg_share;
}

// Sets up and traces one sample; counts a disagreement of the trace with the evaluation.
void trace_sample(const data_sample& sample, trace_set& set) {
    setup_position(game_position, sample.fen);
    play::eval_trace trace;
    const int own = play::evaluate_with_trace(game_position, trace);
    const int white = side == LIGHT ? own : -own;
    const double linear = pack_position(trace, sample, set);
    if (std::fabs(linear - white) > TRACE_ROUNDING_SLACK) ++set.trace_mismatches;
}

}  // namespace

// Line by line: provenance comments kept, other comments skipped, every sample traced.
bool load_data_file(const char* path, trace_set& set, std::string& fault) {
    std::FILE* in = std::fopen(path, "r");
    if (in == nullptr) {
        fault = std::string("cannot read ") + path;
        return false;
    }
    set.files.push_back(path);
    char line[DATA_LINE_SIZE * 2];
    long long number = 0;
    data_sample sample;
    data_provenance provenance;
    bool good = true;
    while (good && std::fgets(line, sizeof line, in) != nullptr) {
        ++number;
        if (parse_provenance_line(line, provenance)) set.provenance.push_back(provenance);
        if (is_comment_line(line)) continue;
        if (!parse_sample_line(line, sample)) {
            fault = std::string(path) + ":" + std::to_string(number) + ": not a sample line";
            good = false;
        } else if (set.entries.size() > std::numeric_limits<uint32_t>::max() - play::PARAM_COUNT) {
            fault = "too many positions for one fit";
            good = false;
        } else {
            trace_sample(sample, set);
        }
    }
    std::fclose(in);
    return good;
}

}  // namespace learn
