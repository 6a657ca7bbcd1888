// The network's training: mini-batches of the packed positions, the mean squared error between the
// logistic of the network's output and a label mixing the game's result with the logistic of the
// search's score, Adam steps shared out among threads, a cosine schedule of the step size over the
// epochs, and a held-out share measured after every epoch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "learn/float_network.h"
#include "learn/packed_position.h"

namespace learn {

struct training_settings {
    int threads = 1;
    int epochs = 8;
    int batch = 16384;
    double rate = 1e-3;              // Adam's step size at the start
    double final_rate_share = 0.05;  // the step size at the end, as a share of the first
    double score_weight = 0.7;       // the search score's share of the label
    double scale = 0;                // centipawns of one logistic unit; 0: fitted to the data
    uint64_t seed = 1;
};

// Where a training run stands: what the checkpoint holds.
struct training_state {
    parameter_vector params;
    parameter_vector first_moment;
    parameter_vector second_moment;
    uint64_t steps = 0;
    int epochs_done = 0;
    double scale = 0;
};

// The labelled positions, split into the part trained on and the held-out rest.
struct training_data {
    std::vector<packed_position> positions;
    size_t trained = 0;  // positions [0, trained) are trained on, the rest held out
};

// The logistic scale (centipawns a unit) that best predicts the results from the search's scores.
double fitted_score_scale(const training_data& data);

// A fresh state from the settings' seed (the scale as given or fitted).
training_state start_training(const training_settings& s, const training_data& data);

// The mean squared error of the state's network over positions [begin, end).
double mean_error(const training_state& state, const training_settings& s, const training_data& data, size_t begin,
                  size_t end);

// Runs one epoch over the trained part; returns its mean error during the epoch.
double train_epoch(training_state& state, const training_settings& s, const training_data& data);

}  // namespace learn
