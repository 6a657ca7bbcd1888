// The fitted weights as the source file play/eval_weights.h: the square and mobility tables centred
// (their mean moved into the material values, which leaves every score as it was), rounded to
// integers, with the fit's provenance in the header comment.
#pragma once

#include <string>
#include <vector>

#include "learn/data_format.h"
#include "learn/fit.h"

namespace learn {

// How the weights were made, for the header comment.
struct fit_summary {
    std::vector<std::string> files;
    std::vector<data_provenance> provenance;
    size_t fitted = 0;
    size_t held_out = 0;
    double scale = 0;
    double score_weight = 0;
    double score_scale = 0;  // K of the data's scores when they are mixed in
    double fitted_before = 0;
    double fitted_after = 0;
    double held_out_before = 0;
    double held_out_after = 0;
    int epochs = 0;
    double rate = 0;
    double pull = 0;
    int threads = 0;
    std::string frozen;  // the groups kept fixed, or empty
    std::string start;   // what the fit started from
    std::string command;
};

// Moves the mean of each kind's square table and of its mobility table into the kind's material
// value, each entry weighted by how much it counts in the data (trace_set::presence): the material
// values are then those of a piece on an average square with an average mobility. A table is left as
// it is when it or the material value is among the `frozen` slots.
void center_tables(weight_vector& w, const std::vector<double>& presence, const std::vector<bool>& frozen);
// The weights rounded to integers.
weight_vector rounded(const weight_vector& w);
// The shards read, one line per seed and settings: "seed 1: 160 shards (0-159), 8000 games, ...".
std::vector<std::string> describe_provenance(const std::vector<data_provenance>& shards);
// Writes the weights file; false when it cannot be written.
bool write_weights_file(const char* path, const weight_vector& w, const fit_summary& summary);

}  // namespace learn
