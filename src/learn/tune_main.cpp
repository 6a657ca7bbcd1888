// keldra-tune: fits the playing evaluation's weights to the results of the games in data files
// (learn/data_format.h) and writes them as a weights file (play/eval_weights.h).
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "learn/command_line.h"
#include "learn/fit.h"
#include "learn/trace_set.h"
#include "learn/weights_file.h"
#include "play/eval_params.h"
#include "rules/keys.h"

namespace {

// Printed to stderr after the message when read_settings finds a fault in the options. The
// defaults in this text (1000 epochs, rate 1, pull 1e-8, holdout 0.1) are typed out rather than
// taken from the constants below and adam_settings, so a changed default has to be changed here
// too.
constexpr const char* USAGE =
    "usage: keldra-tune --out FILE [--threads T] [--epochs E] [--rate R] [--pull P] [--start material|compiled]\n"
    "                   [--holdout F] [--scale K] [--score-weight W] [--freeze GROUP,...] [--report-every N]\n"
    "                   DATA_FILE...\n"
    "Fits every weight of the playing evaluation at once to the game results of the data files by\n"
    "gradient descent (Adam, E epochs over the whole set, default 1000, step rate R, default 1) on the\n"
    "mean squared error between result and 1 / (1 + 10^(-K x score / 400)), K fitted first unless given,\n"
    "plus P (default 1e-8) times the sum of the squared weights but the material values. The fit starts\n"
    "from material alone (the default, the same start whatever is compiled in) or from the compiled\n"
    "weights. The last fraction F of the positions (default 0.1) is held out and only measured. W mixes\n"
    "the data's score (the search's, or a teacher's written in by tools/teacher_scores.py) into the\n"
    "label (0: the result alone), by the logistic of its own scale fitted to the results. GROUP names\n"
    "a weight group of play/eval_params.h kept fixed, with '-' for blanks (material, king-attackers,\n"
    "...). T defaults to the cores available.\n";

constexpr double DEFAULT_HOLDOUT = 0.1;
constexpr int DEFAULT_EPOCHS = 1000;
constexpr int DEFAULT_REPORT_EVERY = 100;
// The pull that gave the least held-out error on the first million positions (1e-8 to 3e-8 alike;
// none and 1e-7 and more lost).
constexpr double DEFAULT_PULL = 1e-8;

// Filled by read_settings and only read from then on. The slots of `frozen` run like those of a
// weight_vector, 2i for the middle-game and 2i + 1 for the endgame value of weight i, because the
// optimizer and the centring index both side by side.
struct tune_settings {
    std::string out;
    int threads = 1;
    int epochs = DEFAULT_EPOCHS;
    int report_every = DEFAULT_REPORT_EVERY;
    double holdout = DEFAULT_HOLDOUT;
    // Zero doubles as the mark for "not given", so an explicit --scale 0 also has K fitted.
    double scale = 0;  // 0: fitted
    double score_weight = 0;
    bool from_compiled = false;  // start from the compiled weights rather than material alone
    learn::adam_settings adam;
    double pull = DEFAULT_PULL;  // the penalty on the squares of every weight but the material values
    std::vector<bool> frozen = std::vector<bool>(learn::WEIGHT_SLOTS, false);
    // The frozen groups' names as GROUP_NAMES spells them, joined by ", " for the summary in the
    // weights file.
    std::string frozen_names;
};

// The cores this process may run on (taskset narrows them).
int available_cores() {
    cpu_set_t set;
    // The call fails where the kernel's CPU mask is larger than cpu_set_t; the thread library's
    // count then stands in. That count may be 0 when unknown, hence the floor of 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// A group name with blanks and underscores written as '-', as --freeze takes it.
std::string option_form(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '-');
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// The group a --freeze name means, or -1.
int group_named(const std::string& name) {
    // Both sides go through option_form, so blanks, underscores and hyphens match one another,
    // while upper and lower case stay distinct.
    for (int g = 0; g < play::GROUP_COUNT; ++g)
        if (option_form(name) == option_form(play::GROUP_NAMES[g])) return g;
    return -1;
}

// Marks the weights of the comma-separated groups as fixed; false on a name that is no group.
bool freeze_groups(const std::string& list, tune_settings& s) {
    size_t start = 0;
    // With "a,b" the first pass takes [0, 1) and sets start to 2, the second finds no further
    // comma, takes [2, 3) and sets start to 4, past the size of 3, which ends the loop. The test
    // is <= so that a trailing comma still yields one last, empty name to look up. An empty list
    // freezes nothing.
    while (start <= list.size() && !list.empty()) {
        // A failed find returns npos, the largest size_t, so the minimum turns it into the end of
        // the list.
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, comma - start);
        const int g = group_named(name);
        // Groups named earlier in the list are already marked by now; that does no harm, as the
        // caller gives up on false.
        if (g < 0) {
            std::fprintf(stderr, "keldra-tune: no weight group named %s\n", name.c_str());
            return false;
        }
        // The group's weights are the half-open range up to the next group's start, so
        // GROUP_STARTS needs one entry more than there are groups. Both slots of a weight are
        // frozen together.
        for (int i = play::GROUP_STARTS[g]; i < play::GROUP_STARTS[g + 1]; ++i)
            s.frozen[2 * static_cast<size_t>(i)] = s.frozen[2 * static_cast<size_t>(i) + 1] = true;
        if (!s.frozen_names.empty()) s.frozen_names += ", ";
        s.frozen_names += play::GROUP_NAMES[g];
        start = comma + 1;
    }
    return true;
}

// The options, checked; false (with a message) when they do not make a fit.
bool read_settings(learn::command_line& line, tune_settings& s) {
    s.out = line.text("out", "");
    s.threads = static_cast<int>(line.number("threads", static_cast<uint64_t>(available_cores()), 1));
    s.epochs = static_cast<int>(line.number("epochs", DEFAULT_EPOCHS));
    s.report_every = static_cast<int>(line.number("report-every", DEFAULT_REPORT_EVERY, 1));
    s.holdout = line.real("holdout", DEFAULT_HOLDOUT);
    s.scale = line.real("scale", 0);
    s.score_weight = line.real("score-weight", 0);
    // The current value serves as the default, which keeps adam_settings the one place that sets
    // it.
    s.adam.rate = line.real("rate", s.adam.rate);
    s.pull = line.real("pull", DEFAULT_PULL);
    const std::string start = line.text("start", "material");
    s.from_compiled = start == "compiled";
    // The first condition that holds supplies the message, so one fault is reported at a time, the
    // command line's own before the checks on values.
    const char* fault = !line.fault().empty()                      ? line.fault().c_str()
                        : s.out.empty()                            ? "--out FILE is needed"
                        : line.plain().empty()                     ? "no data file given"
                        : s.holdout < 0 || s.holdout >= 1          ? "--holdout is a fraction below 1"
                        : s.score_weight < 0 || s.score_weight > 1 ? "--score-weight is between 0 and 1"
                        : s.scale < 0                              ? "--scale is positive"
                        : s.adam.rate <= 0                         ? "--rate is positive"
                        : s.pull < 0                               ? "--pull is not negative"
                                                                   : nullptr;
    if (fault != nullptr) {
        std::fprintf(stderr, "keldra-tune: %s\n%s", fault, USAGE);
        return false;
    }
    // Left to the end because it prints its own message, without the usage text.
    return freeze_groups(line.text("freeze", ""), s);
}

// Seconds since `start`.
double seconds_since(std::chrono::steady_clock::time_point start) {
    // The steady clock never goes back, so a change of the system's time cannot distort the
    // figures.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads and traces every data file; false (with a message) on a fault.
bool load_all(const std::vector<std::string>& files, learn::trace_set& set) {
    const auto start = std::chrono::steady_clock::now();
    // Positions are appended in the order the files are given, and tune holds out the tail of that
    // order. Which data is held out therefore depends on the order of the files on the command
    // line.
    for (const std::string& f : files) {
        std::string fault;
        if (!learn::load_data_file(f.c_str(), set, fault)) {
            std::fprintf(stderr, "keldra-tune: %s\n", fault.c_str());
            return false;
        }
    }
    std::printf("read %zu positions (%zu coefficients, %.1f a position) from %zu files in %.1f s\n",
                set.positions.size(), set.entries.size(),
                set.positions.empty() ? 0.0 : static_cast<double>(set.entries.size()) / set.positions.size(),
                files.size(), seconds_since(start));
    for (const std::string& line : learn::describe_provenance(set.provenance)) std::printf("  %s\n", line.c_str());
    // A mismatch means that the packed coefficients do not reproduce the evaluation's score with
    // the compiled weights. It is reported but does not stop the fit.
    if (set.trace_mismatches > 0)
        std::printf("warning: at %lld positions the trace's linear score differs from the evaluation's\n",
                    set.trace_mismatches);
    if (set.positions.empty()) std::fprintf(stderr, "keldra-tune: the data files hold no position\n");
    return !set.positions.empty();
}

// The material values of the weights, one line per kind.
void print_material(const learn::weight_vector& w) {
    std::printf("material (mg, eg):");
    for (int p = PAWN; p < KING; ++p) {
        const size_t at = 2 * static_cast<size_t>(play::param_index(play::GROUP_MATERIAL, p));
        std::printf(" %c %.0f %.0f%s", piece_letters[p], w[at], w[at + 1], p + 1 < KING ? "," : "\n");
    }
}

// Every weight slot but the material values.
std::vector<bool> pulled_weights() {
    // The penalty grows with the square: at 1e-8 a value of 900 would cost 0.0081, a weight of 10
    // only 0.000001. Material values would thus be dragged down by their mere size, so they are
    // left out.
    std::vector<bool> pulled(learn::WEIGHT_SLOTS, true);
    for (int i = play::GROUP_STARTS[play::GROUP_MATERIAL]; i < play::GROUP_STARTS[play::GROUP_MATERIAL + 1]; ++i)
        pulled[2 * static_cast<size_t>(i)] = pulled[2 * static_cast<size_t>(i) + 1] = false;
    return pulled;
}

// Adam's epochs from the starting weights, with the errors reported every so often.
learn::weight_vector fit_weights(const tune_settings& s, const learn::weight_vector& start,
                                 const learn::error_model& fitted, const learn::error_model& held_out,
                                 const learn::fit_labels& labels, std::chrono::steady_clock::time_point began) {
    learn::weight_vector w = start;
    // One optimizer serves the whole fit, since its running means and step count carry over from
    // epoch to epoch.
    learn::adam_optimizer adam(s.adam, s.frozen);
    learn::weight_vector gradient;
    const std::vector<bool> pulled = pulled_weights();
    // Each epoch is a single step on the gradient of all fitted positions. With 0 epochs the
    // starting weights come back unchanged.
    for (int epoch = 1; epoch <= s.epochs; ++epoch) {
        const double e = fitted.error_and_gradient(w, labels, gradient);
        // Must follow error_and_gradient, which writes the gradient this adds to. The reported
        // error `e` leaves the penalty out.
        learn::add_pull_to_zero(w, s.pull, pulled, gradient);
        adam.step(w, gradient);
        // With 250 epochs and a report every 100, lines appear at 100, 200 and 250. The held-out
        // error is computed for these lines alone and has no influence on the weights.
        if (epoch % s.report_every != 0 && epoch != s.epochs) continue;
        // `e` was measured before this epoch's step and the held-out error after it, so the two
        // figures are one step apart.
        std::printf("epoch %d: fitted %.6f, held out %.6f, %.1f s\n", epoch, e, held_out.error(w, labels),
                    seconds_since(began));
        std::fflush(stdout);
    }
    return w;
}

// Fits K unless given, then the weights; centres, rounds and writes them with their provenance.
int tune(const tune_settings& s, const learn::trace_set& set, const std::string& command) {
    const size_t total = set.positions.size();
    // Rounded down: 1005 positions at 0.1 hold out 100, so [0, 905) is fitted and [905, 1005) only
    // measured. Fewer than ten positions at 0.1 hold out none.
    const size_t held = static_cast<size_t>(static_cast<double>(total) * s.holdout);
    // Both models keep a reference to the set, which has to outlive them and stay unchanged.
    const learn::error_model fitted(set, 0, total - held, s.threads);
    const learn::error_model held_out(set, total - held, total, s.threads);
    const learn::weight_vector start = s.from_compiled ? learn::compiled_weights() : learn::material_start();
    const auto began = std::chrono::steady_clock::now();
    learn::fit_labels labels;
    // K is settled once, on the starting weights and the fitted positions, then stays fixed. Only
    // the product of K and the score enters the logistic, so doubling K and halving every weight
    // gives the same error; a K moving along with the weights would leave their size undetermined.
    labels.scale = s.scale > 0 ? s.scale : learn::fit_scale(fitted, start);
    labels.score_weight = s.score_weight;
    if (labels.score_weight > 0) {
        labels.score_scale = learn::fit_score_scale(fitted);
        std::printf("K of the data's scores %.4f (fitted)\n", labels.score_scale);
    }
    learn::fit_summary summary;
    // Measured with the same labels as the errors after the fit, so that the pairs can be
    // compared.
    summary.fitted_before = fitted.error(start, labels);
    summary.held_out_before = held_out.error(start, labels);
    std::printf("K %.4f%s; error before: fitted %.6f, held out %.6f\n", labels.scale,
                s.scale > 0 ? " (given)" : " (fitted)", summary.fitted_before, summary.held_out_before);
    learn::weight_vector w = fit_weights(s, start, fitted, held_out, labels, began);
    // Centring comes before rounding, so the written weights are whole numbers, and the errors
    // below are those of exactly these weights. The presence sums cover every position read, the
    // held-out ones included.
    learn::center_tables(w, set.presence, s.frozen);
    w = learn::rounded(w);
    summary.fitted_after = fitted.error(w, labels);
    summary.held_out_after = held_out.error(w, labels);
    std::printf("error after (integer weights): fitted %.6f, held out %.6f; fit took %.1f s\n", summary.fitted_after,
                summary.held_out_after, seconds_since(began));
    print_material(w);
    summary.files = set.files;
    summary.provenance = set.provenance;
    summary.fitted = fitted.size();
    summary.held_out = held_out.size();
    summary.scale = labels.scale;
    summary.score_weight = labels.score_weight;
    summary.score_scale = labels.score_scale;
    summary.epochs = s.epochs;
    summary.rate = s.adam.rate;
    summary.pull = s.pull;
    summary.threads = s.threads;
    summary.frozen = s.frozen_names;
    summary.start = s.from_compiled ? "the weights compiled in" : "material alone";
    summary.command = command;
    if (!learn::write_weights_file(s.out.c_str(), w, summary)) {
        std::fprintf(stderr, "keldra-tune: cannot write %s\n", s.out.c_str());
        return 1;
    }
    std::printf("wrote %d weights to %s\n", play::PARAM_COUNT, s.out.c_str());
    return 0;
}

}  // namespace

// Reads the options and the data, then fits and writes the weights.
int main(int argc, char** argv) {
    learn::command_line line(argc, argv,
                             {"out", "threads", "epochs", "rate", "pull", "start", "holdout", "scale", "score-weight",
                              "freeze", "report-every"});
    tune_settings s;
    if (!read_settings(line, s)) return 2;
    // Comes before load_all, the first step that sets up positions on the board.
    init_hashpieces();
    learn::trace_set set;
    if (!load_all(line.plain(), set)) return 1;
    return tune(s, set, line.typed());
}
