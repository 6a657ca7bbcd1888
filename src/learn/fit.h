// The fit of the playing evaluation's weights to game results (logistic regression): the mean
// squared error between each position's label and the logistic of its score, its gradient over all
// weights at once, computed by several threads over the whole set, the logistic's scale fitted
// alone, and the Adam step that moves the weights.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "learn/trace_set.h"
#include "play/eval_params.h"

namespace learn {

// The weights as reals: the middle-game value of weight i at 2i, its endgame value at 2i + 1.
constexpr int WEIGHT_SLOTS = 2 * play::PARAM_COUNT;
using weight_vector = std::vector<double>;

// The compiled weights of play/eval_weights.h as a weight vector.
weight_vector compiled_weights();
// Where every fit of the recipe starts, whatever weights are compiled in: material alone, at values
// near the fixed evaluation's, every other weight zero.
weight_vector material_start();

// The expected result of a score (centipawns, White's view) by the logistic of scale k:
// 1 / (1 + 10^(-k * score / 400)).
inline double expected_result(double k, double score) {
    return 1.0 / (1.0 + std::exp(-k * std::log(10.0) / 400.0 * score));
}

// What a position's label is: the game's result, mixed with the expected result of the data's
// score (the search's, or a teacher's) when score_weight > 0.
struct fit_labels {
    double scale = 1.0;         // k of expected_result for the evaluation
    double score_weight = 0.0;  // 0: the result alone; 1: the data's score alone
    double score_scale = 1.0;   // k of expected_result for the data's score
};

// The error over positions [begin, end) of a trace set, worked out by `threads` threads.
class error_model {
public:
    error_model(const trace_set& set, size_t begin, size_t end, int threads);
    size_t size() const { return end_ - begin_; }
    // The mean squared error of the weights.
    double error(const weight_vector& w, const fit_labels& labels) const;
    // The mean squared error, with its gradient over every weight into `gradient`.
    double error_and_gradient(const weight_vector& w, const fit_labels& labels, weight_vector& gradient) const;
    // The mean squared error between the results and the expected result of the data's scores at scale k.
    double score_error(double k) const;

private:
    // One thread's share: its squared-error sum, and with `gradient` its gradient sum (unscaled).
    double part(size_t from, size_t to, const weight_vector& w, const fit_labels& labels,
                weight_vector* gradient) const;
    double run(const weight_vector& w, const fit_labels& labels, weight_vector* gradient) const;

    const trace_set& set_;
    size_t begin_;
    size_t end_;
    int threads_;
    mutable std::vector<weight_vector> partial_gradients_;
};

// The scale k that gives the weights the least error on the results alone (golden-section search).
double fit_scale(const error_model& model, const weight_vector& w);
// The scale k that gives the data's scores the least error on the results (golden-section search),
// so that a score from another engine enters the label on its own scale.
double fit_score_scale(const error_model& model);

// Adds the slope of the penalty strength x (sum of the squares of the weights `pulled` marks) to a
// gradient: a pull towards zero that keeps rarely seen weights from wandering on noise.
void add_pull_to_zero(const weight_vector& w, double strength, const std::vector<bool>& pulled,
                      weight_vector& gradient);

// Adam: each weight moves by its own step from running means of its gradient and of its square.
struct adam_settings {
    double rate = 1.0;  // about the largest step, in centipawns
    double beta1 = 0.9;
    double beta2 = 0.999;
    double epsilon = 1e-8;
};

class adam_optimizer {
public:
    // `frozen` weight slots never move.
    adam_optimizer(const adam_settings& settings, const std::vector<bool>& frozen);
    void step(weight_vector& w, const weight_vector& gradient);

private:
    adam_settings settings_;
    std::vector<bool> frozen_;
    weight_vector mean_;
    weight_vector square_mean_;
    long long steps_ = 0;
};

}  // namespace learn
