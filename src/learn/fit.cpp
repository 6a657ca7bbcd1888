// The error of the fit, its gradient, the scale of the logistic and the Adam step.
#include "learn/fit.h"

#include <algorithm>
#include <thread>

#include "play/eval_weights.h"

namespace learn {

namespace {

// The starting material values, pawn to queen (the king's is never counted).
constexpr int START_MATERIAL[PIECE_KINDS] = {100, 300, 330, 500, 750, 850, 900, 0};

// Where the scale is looked for, and how closely.
constexpr double SCALE_LOW = 0.0;
constexpr double SCALE_HIGH = 10.0;
constexpr double SCALE_TOLERANCE = 1e-4;
const double GOLDEN_SECTION = (std::sqrt(5.0) - 1.0) / 2.0;

// The slope of the logistic at its expected result `e`, per centipawn.
inline double logistic_slope(double k, double e) {
    return k * std::log(10.0) / 400.0 * e * (1.0 - e);
}

}  // namespace

// EVAL_WEIGHTS, pair by pair.
weight_vector compiled_weights() {
    weight_vector w(WEIGHT_SLOTS);
    for (int i = 0; i < play::PARAM_COUNT; ++i) {
        w[2 * static_cast<size_t>(i)] = play::EVAL_WEIGHTS[i].mg;
        w[2 * static_cast<size_t>(i) + 1] = play::EVAL_WEIGHTS[i].eg;
    }
    return w;
}

// START_MATERIAL for both halves, zero elsewhere.
weight_vector material_start() {
    weight_vector w(WEIGHT_SLOTS, 0.0);
    for (int p = PAWN; p < PIECE_KINDS; ++p) {
        const size_t at = 2 * static_cast<size_t>(play::param_index(play::GROUP_MATERIAL, p));
        w[at] = w[at + 1] = START_MATERIAL[p];
    }
    return w;
}

// Room for one gradient per thread, made once.
error_model::error_model(const trace_set& set, size_t begin, size_t end, int threads)
    : set_(set),
      begin_(begin),
      end_(end),
      threads_(std::max(1, threads)),
      partial_gradients_(static_cast<size_t>(threads_), weight_vector(WEIGHT_SLOTS)) {}

// Each position's score from its coefficients, its miss against the label, and the miss's slope
// added into the gradient.
double error_model::part(size_t from, size_t to, const weight_vector& w, const fit_labels& labels,
                         weight_vector* gradient) const {
    const double* weights = w.data();
    double squares = 0;
    for (size_t n = from; n < to; ++n) {
        const traced_position& p = set_.positions[n];
        const coefficient_entry* e = set_.entries.data() + p.first;
        double mg = 0;
        double eg = 0;
        for (int j = 0; j < p.count; ++j) {
            mg += weights[2 * e[j].index] * e[j].count;
            eg += weights[2 * e[j].index + 1] * e[j].count;
        }
        const double expected = expected_result(labels.scale, mg * p.mg_share + eg * p.eg_share);
        double target = p.result;
        if (labels.score_weight > 0)
            target = (1 - labels.score_weight) * target + labels.score_weight * expected_result(labels.score_scale, p.score);
        const double miss = expected - target;
        squares += miss * miss;
        if (gradient == nullptr) continue;
        const double d = miss * logistic_slope(labels.scale, expected);
        double* g = gradient->data();
        const double dmg = d * p.mg_share;
        const double deg = d * p.eg_share;
        for (int j = 0; j < p.count; ++j) {
            g[2 * e[j].index] += dmg * e[j].count;
            g[2 * e[j].index + 1] += deg * e[j].count;
        }
    }
    return squares;
}

// Splits the positions into one run of positions per thread and adds up the parts in thread order,
// so that the same thread count gives the same sums.
double error_model::run(const weight_vector& w, const fit_labels& labels, weight_vector* gradient) const {
    const size_t count = size();
    if (count == 0) return 0;
    std::vector<double> squares(static_cast<size_t>(threads_), 0.0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads_; ++t) {
        const size_t from = begin_ + count * static_cast<size_t>(t) / static_cast<size_t>(threads_);
        const size_t to = begin_ + count * static_cast<size_t>(t + 1) / static_cast<size_t>(threads_);
        weight_vector* g = nullptr;
        if (gradient != nullptr) {
            g = &partial_gradients_[static_cast<size_t>(t)];
            std::fill(g->begin(), g->end(), 0.0);
        }
        workers.emplace_back([this, t, from, to, &w, &labels, g, &squares] {
            squares[static_cast<size_t>(t)] = part(from, to, w, labels, g);
        });
    }
    for (std::thread& worker : workers) worker.join();
    double total = 0;
    for (double s : squares) total += s;
    if (gradient != nullptr) {
        std::fill(gradient->begin(), gradient->end(), 0.0);
        const double per_position = 2.0 / static_cast<double>(count);
        for (const weight_vector& g : partial_gradients_)
            for (size_t i = 0; i < g.size(); ++i) (*gradient)[i] += g[i] * per_position;
    }
    return total / static_cast<double>(count);
}

// The error alone.
double error_model::error(const weight_vector& w, const fit_labels& labels) const {
    return run(w, labels, nullptr);
}

// The error and its gradient.
double error_model::error_and_gradient(const weight_vector& w, const fit_labels& labels,
                                       weight_vector& gradient) const {
    gradient.resize(WEIGHT_SLOTS);
    return run(w, labels, &gradient);
}

// The squared misses of the scores' expected results, one position after another.
double error_model::score_error(double k) const {
    double squares = 0;
    for (size_t n = begin_; n < end_; ++n) {
        const traced_position& p = set_.positions[n];
        const double miss = expected_result(k, p.score) - p.result;
        squares += miss * miss;
    }
    return size() == 0 ? 0 : squares / static_cast<double>(size());
}

// The k in [SCALE_LOW, SCALE_HIGH] where a one-humped error_at is least, by the golden section
// narrowed until SCALE_TOLERANCE wide.
template <typename error_function>
double golden_section_minimum(error_function error_at) {
    double low = SCALE_LOW;
    double high = SCALE_HIGH;
    double a = high - GOLDEN_SECTION * (high - low);
    double b = low + GOLDEN_SECTION * (high - low);
    double error_a = error_at(a);
    double error_b = error_at(b);
    while (high - low > SCALE_TOLERANCE) {
        if (error_a < error_b) {
            high = b;
            b = a;
            error_b = error_a;
            a = high - GOLDEN_SECTION * (high - low);
            error_a = error_at(a);
        } else {
            low = a;
            a = b;
            error_a = error_b;
            b = low + GOLDEN_SECTION * (high - low);
            error_b = error_at(b);
        }
    }
    return (low + high) / 2;
}

// The evaluation's scale, on the results alone.
double fit_scale(const error_model& model, const weight_vector& w) {
    return golden_section_minimum([&](double k) {
        fit_labels labels;
        labels.scale = k;
        return model.error(w, labels);
    });
}

// The data's scores' own scale.
double fit_score_scale(const error_model& model) {
    return golden_section_minimum([&](double k) { return model.score_error(k); });
}

// 2 x strength x w for every pulled slot.
void add_pull_to_zero(const weight_vector& w, double strength, const std::vector<bool>& pulled,
                      weight_vector& gradient) {
    if (strength == 0) return;
    for (size_t i = 0; i < w.size(); ++i)
        if (pulled[i]) gradient[i] += 2 * strength * w[i];
}

// Running means start at zero.
adam_optimizer::adam_optimizer(const adam_settings& settings, const std::vector<bool>& frozen)
    : settings_(settings), frozen_(frozen), mean_(WEIGHT_SLOTS, 0.0), square_mean_(WEIGHT_SLOTS, 0.0) {}

// One step of every free weight by its bias-corrected running means.
void adam_optimizer::step(weight_vector& w, const weight_vector& gradient) {
    ++steps_;
    const double mean_correction = 1.0 - std::pow(settings_.beta1, static_cast<double>(steps_));
    const double square_correction = 1.0 - std::pow(settings_.beta2, static_cast<double>(steps_));
    for (size_t i = 0; i < w.size(); ++i) {
        if (frozen_[i]) continue;
        mean_[i] = settings_.beta1 * mean_[i] + (1 - settings_.beta1) * gradient[i];
        square_mean_[i] = settings_.beta2 * square_mean_[i] + (1 - settings_.beta2) * gradient[i] * gradient[i];
        const double m = mean_[i] / mean_correction;
        const double v = square_mean_[i] / square_correction;
        w[i] -= settings_.rate * m / (std::sqrt(v) + settings_.epsilon);
    }
}

}  // namespace learn
