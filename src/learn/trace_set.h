// The training positions in memory for the fit: each position set up and traced once by the
// playing evaluation, kept as a sparse list of its nonzero coefficients with the shares of the
// middle-game and endgame totals in its score, and its labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "learn/data_format.h"
#include "play/eval_params.h"

namespace learn {

// One nonzero coefficient: White's count less Black's for weight `index`.
struct coefficient_entry {
    uint16_t index;
    int16_t count;
};

// One position: its coefficients are entries[first .. first + count). Its score from White's view is
// mg_share * (sum of mg weight x count) + eg_share * (sum of eg weight x count).
struct traced_position {
    uint32_t first;
    uint16_t count;
    float mg_share;  // phase / MAX_PHASE
    float eg_share;  // scale / SCALE_FULL x (MAX_PHASE - phase) / MAX_PHASE
    float result;    // 0, 0.5 or 1, White's view
    float score;     // the data's score (the search's or a teacher's), White's view
};

struct trace_set {
    std::vector<coefficient_entry> entries;
    std::vector<traced_position> positions;
    std::vector<std::string> files;
    std::vector<data_provenance> provenance;  // of every shard read
    // How much each weight counts in the data: for the middle-game value of weight i (slot 2i), the
    // sum of mg_share over the positions where its coefficient is nonzero; eg_share for slot 2i + 1.
    std::vector<double> presence = std::vector<double>(2 * static_cast<size_t>(play::PARAM_COUNT), 0.0);
    // Positions where the trace's linear score and the evaluation's own disagree by more than rounding.
    long long trace_mismatches = 0;
};

// Reads a data file into `set`, tracing every sample; false with `fault` set on a malformed line or
// an unreadable file.
bool load_data_file(const char* path, trace_set& set, std::string& fault);

}  // namespace learn
