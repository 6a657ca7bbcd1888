// The training loop: labels, batches shared out among threads, gradients added up, Adam steps.
#include "learn/network_training.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <thread>

#include "learn/random.h"

namespace learn {

namespace {

constexpr double ADAM_BETA1 = 0.9;
constexpr double ADAM_BETA2 = 0.999;
constexpr double ADAM_EPSILON = 1e-8;
constexpr double PI = 3.14159265358979323846;
// The logistic scale is searched in this range, on at most this many positions.
constexpr double SCALE_LOW = 50;
constexpr double SCALE_HIGH = 1500;
constexpr size_t SCALE_SAMPLE = 1'000'000;
constexpr int SCALE_ROUNDS = 60;
// A checkpoint's epochs are shuffled by the seed and the epoch, so that a resumed run goes on alike.
constexpr uint64_t EPOCH_SEED_STEP = 0x9e3779b97f4a7c15ull;

// The logistic.
inline float logistic(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// The position's label: the result mixed with the logistic of the search's score.
inline float label(const packed_position& p, const training_settings& s, double scale) {
    const float expected = logistic(static_cast<float>(p.score / scale));
    return static_cast<float>(s.score_weight) * expected + static_cast<float>(1 - s.score_weight) * result_share(p);
}

// Runs f(t) for t = 0 .. threads-1, each on its own thread.
template <typename F>
void on_threads(int threads, F f) {
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(f, t);
    f(0);
    for (std::thread& th : pool) th.join();
}

// The part [begin, end) of `count` items that thread t of `threads` takes.
inline void share(size_t count, int t, int threads, size_t& begin, size_t& end) {
    begin = count * static_cast<size_t>(t) / static_cast<size_t>(threads);
    end = count * static_cast<size_t>(t + 1) / static_cast<size_t>(threads);
}

// The squared error of the results against the logistic of the scores at `scale`, on a sample.
double score_error(const training_data& data, double scale) {
    const size_t n = std::min(data.trained, SCALE_SAMPLE);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const packed_position& p = data.positions[i * (data.trained / n)];
        const double e = logistic(static_cast<float>(p.score / scale)) - result_share(p);
        sum += e * e;
    }
    return sum / static_cast<double>(n);
}

// The step size of an epoch: cosine from the first to the last.
double epoch_rate(const training_settings& s, int epoch) {
    const double progress = s.epochs > 1 ? static_cast<double>(epoch) / (s.epochs - 1) : 0.0;
    const double share = s.final_rate_share + (1 - s.final_rate_share) * 0.5 * (1 + std::cos(PI * progress));
    return s.rate * share;
}

// A thread's own gradient and pass buffers, kept from batch to batch.
struct thread_buffers {
    parameter_vector gradient = parameter_vector(PARAMETER_COUNT, 0.0f);
    std::unique_ptr<position_pass> pass = std::make_unique<position_pass>();
    double error = 0;
};

// One thread's share of a batch: each position's error and gradient added into its buffers.
void batch_part(const training_state& state, const training_settings& s, const training_data& data, const size_t* order,
                size_t count, thread_buffers& b) {
    std::fill(b.gradient.begin(), b.gradient.end(), 0.0f);
    b.error = 0;
    for (size_t i = 0; i < count; ++i) {
        const packed_position& p = data.positions[order[i]];
        const float predicted = logistic(forward(state.params, p, *b.pass));
        const float difference = predicted - label(p, s, state.scale);
        b.error += static_cast<double>(difference) * difference;
        backward(state.params, *b.pass, 2.0f * difference * predicted * (1.0f - predicted), b.gradient.data());
    }
}

// Adam on parameters [begin, end), with the gradients of all threads added up, then the clamp.
void adam_part(training_state& state, const std::vector<thread_buffers>& buffers, size_t begin, size_t end, double rate,
               double batch_size) {
    const double t = static_cast<double>(state.steps);
    const double corrected_rate = rate * std::sqrt(1 - std::pow(ADAM_BETA2, t)) / (1 - std::pow(ADAM_BETA1, t));
    const float scale = static_cast<float>(1.0 / batch_size);
    for (size_t i = begin; i < end; ++i) {
        float g = 0;
        for (const thread_buffers& b : buffers) g += b.gradient[i];
        g *= scale;
        float& m = state.first_moment[i];
        float& v = state.second_moment[i];
        m = static_cast<float>(ADAM_BETA1 * m + (1 - ADAM_BETA1) * g);
        v = static_cast<float>(ADAM_BETA2 * v + (1 - ADAM_BETA2) * g * g);
        state.params[i] -= static_cast<float>(corrected_rate * m / (std::sqrt(v) + ADAM_EPSILON));
    }
}

// One batch: the threads' shares, then Adam over the parameters shared out the same way.
double train_batch(training_state& state, const training_settings& s, const training_data& data, const size_t* order,
                   size_t count, std::vector<thread_buffers>& buffers, double rate) {
    const int threads = static_cast<int>(buffers.size());
    on_threads(threads, [&](int t) {
        size_t begin, end;
        share(count, t, threads, begin, end);
        batch_part(state, s, data, order + begin, end - begin, buffers[static_cast<size_t>(t)]);
    });
    ++state.steps;
    on_threads(threads, [&](int t) {
        size_t begin, end;
        share(PARAMETER_COUNT, t, threads, begin, end);
        adam_part(state, buffers, begin, end, rate, static_cast<double>(count));
    });
    clamp_parameters(state.params);
    double error = 0;
    for (const thread_buffers& b : buffers) error += b.error;
    return error;
}

}  // namespace

// Golden-section search of the scale that predicts the results best.
double fitted_score_scale(const training_data& data) {
    if (data.trained == 0) return SCALE_LOW;
    const double golden = (std::sqrt(5.0) - 1) / 2;
    double low = SCALE_LOW;
    double high = SCALE_HIGH;
    for (int r = 0; r < SCALE_ROUNDS; ++r) {
        const double a = high - golden * (high - low);
        const double b = low + golden * (high - low);
        if (score_error(data, a) < score_error(data, b))
            high = b;
        else
            low = a;
    }
    return (low + high) / 2;
}

// Fresh parameters, zero moments.
training_state start_training(const training_settings& s, const training_data& data) {
    training_state state;
    state.params = initial_parameters(s.seed);
    state.first_moment.assign(PARAMETER_COUNT, 0.0f);
    state.second_moment.assign(PARAMETER_COUNT, 0.0f);
    state.scale = s.scale > 0 ? s.scale : fitted_score_scale(data);
    return state;
}

// Each thread measures its share; the sums are added up.
double mean_error(const training_state& state, const training_settings& s, const training_data& data, size_t begin,
                  size_t end) {
    if (end <= begin) return 0;
    std::vector<double> sums(static_cast<size_t>(s.threads), 0.0);
    on_threads(s.threads, [&](int t) {
        size_t from, to;
        share(end - begin, t, s.threads, from, to);
        auto pass = std::make_unique<position_pass>();
        for (size_t i = begin + from; i < begin + to; ++i) {
            const packed_position& p = data.positions[i];
            const float difference = logistic(forward(state.params, p, *pass)) - label(p, s, state.scale);
            sums[static_cast<size_t>(t)] += static_cast<double>(difference) * difference;
        }
    });
    return std::accumulate(sums.begin(), sums.end(), 0.0) / static_cast<double>(end - begin);
}

// The trained part in an order drawn from the seed and the epoch, batch by batch.
double train_epoch(training_state& state, const training_settings& s, const training_data& data) {
    std::vector<size_t> order(data.trained);
    std::iota(order.begin(), order.end(), size_t{0});
    random_source random(s.seed + EPOCH_SEED_STEP * static_cast<uint64_t>(state.epochs_done + 1));
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random.next() % i]);
    std::vector<thread_buffers> buffers(static_cast<size_t>(s.threads));
    const double rate = epoch_rate(s, state.epochs_done);
    double error = 0;
    for (size_t at = 0; at < order.size(); at += static_cast<size_t>(s.batch)) {
        const size_t count = std::min(order.size() - at, static_cast<size_t>(s.batch));
        error += train_batch(state, s, data, order.data() + at, count, buffers, rate);
    }
    ++state.epochs_done;
    return order.empty() ? 0 : error / static_cast<double>(order.size());
}

}  // namespace learn
