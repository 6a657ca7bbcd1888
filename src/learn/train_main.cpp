// keldra-train: trains the network evaluation on packed position files (learn/position_file.h) and
// exports it as a network file (play/network_file.h).
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "learn/command_line.h"
#include "learn/float_network.h"
#include "learn/integer_check.h"
#include "learn/network_training.h"
#include "learn/position_file.h"
#include "learn/training_checkpoint.h"
#include "play/network_file.h"

namespace {

// main takes a run through its stages in order: read_run checks the options, load_data joins the
// files' positions into one vector, start_or_resume supplies the state, train_epochs advances it
// and export_network turns it into integers and writes them. The split into trained and held-out
// positions is a single index, data.trained, with the held-out ones running from there to the end.
// It is set after loading and before the state is made, since the later stages read it. Bad
// options end the program with 2, a failed load, resume or export with 1.
constexpr const char* USAGE =
    "usage: keldra-train --out NETWORK [--checkpoint FILE] [--threads T] [--epochs E] [--batch B]\n"
    "                    [--rate R] [--final-rate F] [--score-weight W] [--scale S] [--holdout H]\n"
    "                    [--seed N] [--note TEXT] POSITION_FILE...\n"
    "Trains the network on the positions of the files (made by keldra-pack) for E epochs (default 8)\n"
    "of batches of B positions (default 16384) with Adam, the step size going from R (default 0.001)\n"
    "to R x F (default 0.05) on a cosine, on the mean squared error between the logistic of the output\n"
    "and the label: W (default 0.7) times the logistic of the search's score plus 1 - W times the\n"
    "game's result. S is the logistic's scale in centipawns (default: fitted to the data), also the\n"
    "network's centipawns a unit. The last share H of the positions (default 0.02) is held out and\n"
    "measured after every epoch. FILE (written after every epoch) is resumed from when it exists.\n"
    "N seeds the start and the order. TEXT (the commit, the round) goes into the provenance.\n"
    "T defaults to the cores available, at most 5.\n";
// Caps the default only: 16 cores give 5 threads and 2 cores give 2, while an explicit --threads
// is not held to this limit here.
constexpr int DEFAULT_MAX_THREADS = 5;
constexpr double DEFAULT_HOLDOUT = 0.02;
// The trainer's reals and the exported integers are compared on this many held-out positions.
constexpr size_t AGREEMENT_SAMPLE = 10000;

struct train_run {
    // Its initial values double as the option defaults, because read_run passes each field's
    // present value as the fallback.
    learn::training_settings settings;
    std::string out;
    std::string checkpoint;
    std::string note;
    double holdout = DEFAULT_HOLDOUT;
};

// The cores this process may run on (taskset narrows them).
int available_cores() {
    cpu_set_t set;
    // Process id 0 asks about the caller itself, and a return of 0 means the set was filled.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    // hardware_concurrency may return 0 when the count is unknown, so the floor of 1 keeps the
    // thread default usable.
    return std::max(1u, std::thread::hardware_concurrency());
}

// The options, checked; false (with a message) when they do not make a run.
bool read_run(learn::command_line& line, train_run& r) {
    learn::training_settings& s = r.settings;
    s.threads = static_cast<int>(line.number("threads", std::min(available_cores(), DEFAULT_MAX_THREADS), 1));
    s.epochs = static_cast<int>(line.number("epochs", s.epochs, 1));
    s.batch = static_cast<int>(line.number("batch", s.batch, 1));
    s.rate = line.real("rate", s.rate);
    s.final_rate_share = line.real("final-rate", s.final_rate_share);
    s.score_weight = line.real("score-weight", s.score_weight);
    s.scale = line.real("scale", s.scale);
    s.seed = line.number("seed", s.seed);
    r.holdout = line.real("holdout", r.holdout);
    r.out = line.text("out", "");
    r.checkpoint = line.text("checkpoint", "");
    r.note = line.text("note", "");
    // The conditions are tried in order and the first that holds supplies the message, so a fault
    // found by the command line parser comes before the range checks. A holdout of 0 is accepted
    // and leaves nothing to measure; 1 is refused because it would leave nothing to train on.
    const char* fault = !line.fault().empty()                      ? line.fault().c_str()
                        : r.out.empty()                            ? "--out NETWORK is needed"
                        : line.plain().empty()                     ? "no position file given"
                        : s.rate <= 0                              ? "--rate is above 0"
                        : s.score_weight < 0 || s.score_weight > 1 ? "--score-weight is from 0 to 1"
                        : r.holdout < 0 || r.holdout >= 1          ? "--holdout is from 0 to below 1"
                        : s.scale < 0                              ? "--scale is 0 (fitted) or above"
                                                                   : nullptr;
    if (fault == nullptr) return true;
    std::fprintf(stderr, "keldra-train: %s\n%s", fault, USAGE);
    return false;
}

// Every file's positions, one after another, with a line of provenance for each.
bool load_data(const std::vector<std::string>& files, learn::training_data& data, std::string& provenance) {
    for (const std::string& file : files) {
        // The reader appends to the shared vector, so this file's own count is the growth since
        // here.
        const size_t before = data.positions.size();
        std::string text;
        std::string fault;
        if (!learn::read_position_file(file, data.positions, text, fault)) {
            std::fprintf(stderr, "keldra-train: %s\n", fault.c_str());
            return false;
        }
        // Only the first line of the file's text is kept; without a newline, find gives npos and
        // substr takes the whole text.
        const std::string source = learn::without_folders(text.substr(0, text.find('\n')));
        // A name without a slash is kept whole, as npos + 1 wraps to 0; "a/b.bin" becomes "b.bin".
        provenance += "data: " + file.substr(file.find_last_of('/') + 1) + ", " +
                      std::to_string(data.positions.size() - before) + " positions, " + source + "\n";
    }
    return true;
}

// The mean difference in centipawns between the reals' scores and the integers' on held-out positions.
double agreement(const learn::training_state& state, const play::network_weights& w, const learn::training_data& data) {
    // Stops at the end of the data when fewer are held out than the sample asks for: with 30000
    // positions and 29400 trained on, end is 30000 and 600 are compared.
    const size_t end = std::min(data.positions.size(), data.trained + AGREEMENT_SAMPLE);
    auto pass = std::make_unique<learn::position_pass>();
    double sum = 0;
    for (size_t i = data.trained; i < end; ++i) {
        // The real output is scaled by the exported network's own output_scale, not state.scale,
        // so that both scores are in the same unit.
        const double real = learn::forward(state.params, data.positions[i], *pass) * w.output_scale;
        // Absolute differences, so that errors of opposite sign do not cancel in the mean.
        sum += std::fabs(real - learn::integer_evaluation(w, data.positions[i]));
    }
    // With nothing held out this returns 0 instead of dividing by zero; that 0 does not mean the
    // two agree.
    return end > data.trained ? sum / static_cast<double>(end - data.trained) : 0;
}

// The settings and figures of the run, for the network file's provenance.
std::string run_provenance(const train_run& r, const learn::command_line& line, const learn::training_data& data,
                           const learn::training_state& state, double held_out_error) {
    const learn::training_settings& s = r.settings;
    // Holds only the formatted figures; the note and the command, which can be of any length, are
    // joined as strings below.
    char text[512];
    std::snprintf(text, sizeof text,
                  "positions: %zu trained on, %zu held out\n"
                  "training: %d epochs, batch %d, Adam from %g to %g of it on a cosine, score weight %g, scale %.1f "
                  "centipawns, seed %llu\n"
                  "held-out error: %.6f\n",
                  data.trained, data.positions.size() - data.trained, s.epochs, s.batch, s.rate, s.final_rate_share,
                  s.score_weight, state.scale, static_cast<unsigned long long>(s.seed), held_out_error);
    std::string note = r.note.empty() ? "" : "note: " + learn::without_folders(r.note) + "\n";
    return "Keldra network made by keldra-train\n" + note + "command: " + line.typed() + "\n" + text;
}

// The state resumed from the checkpoint when there is one, else a fresh start.
bool start_or_resume(const train_run& r, const learn::training_data& data, learn::training_state& state) {
    std::string fault;
    // A checkpoint path with no file behind it is the normal first run and falls through to a
    // fresh start. A file that opens but does not load ends the run, so it is not replaced by a
    // new state's checkpoint.
    if (!r.checkpoint.empty() && std::ifstream(r.checkpoint).good()) {
        if (!learn::load_checkpoint(r.checkpoint, state, fault)) {
            std::fprintf(stderr, "keldra-train: %s\n", fault.c_str());
            return false;
        }
        // The scale printed is the checkpoint's, which a resumed run keeps; --scale is used only
        // by a fresh start.
        std::printf("resuming after epoch %d (scale %.1f)\n", state.epochs_done, state.scale);
        return true;
    }
    state = learn::start_training(r.settings, data);
    std::printf("scale %.1f centipawns a unit%s\n", state.scale, r.settings.scale > 0 ? "" : " (fitted)");
    return true;
}

// Epoch by epoch, each measured on the held-out part and checkpointed.
double train_epochs(const train_run& r, const learn::training_data& data, learn::training_state& state) {
    const learn::training_settings& s = r.settings;
    // Measured before the loop so that a resumed run with no epochs left still has an error to
    // return for the provenance.
    double held_out = learn::mean_error(state, s, data, data.trained, data.positions.size());
    std::printf("epoch %d: held-out error %.6f\n", state.epochs_done, held_out);
    std::fflush(stdout);
    // The setting is the total, earlier runs included: resuming after epoch 5 with --epochs 8
    // trains three more.
    while (state.epochs_done < s.epochs) {
        const auto start = std::chrono::steady_clock::now();
        const double trained = learn::train_epoch(state, s, data);
        // Taken before the held-out measurement, so the printed speed covers training alone.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        held_out = learn::mean_error(state, s, data, data.trained, data.positions.size());
        std::printf("epoch %d: error %.6f, held-out error %.6f, %.0f positions a second\n", state.epochs_done, trained,
                    held_out, static_cast<double>(data.trained) / seconds);
        // Output to a file or pipe is usually buffered in blocks; flushing shows each epoch as it
        // ends.
        std::fflush(stdout);
        std::string fault;
        // A failed save is reported but does not stop training, as the state in memory is still
        // whole.
        if (!r.checkpoint.empty() && !learn::save_checkpoint(r.checkpoint, state, fault))
            std::fprintf(stderr, "keldra-train: %s\n", fault.c_str());
    }
    return held_out;
}

// The integers of the trained network, checked, written with their provenance.
int export_network(const train_run& r, const learn::command_line& line, const learn::training_data& data,
                   const learn::training_state& state, double held_out, const std::string& data_provenance) {
    auto w = std::make_unique<play::network_weights>();
    // quantize returns null on success and otherwise the reason. It takes a whole number of
    // centipawns, so a fitted scale of 312.6 goes in as 313.
    if (const char* fault = learn::quantize(state.params, static_cast<int>(std::lround(state.scale)), *w)) {
        std::fprintf(stderr, "keldra-train: the network cannot be exported: %s\n", fault);
        return 1;
    }
    const std::string provenance = run_provenance(r, line, data, state, held_out) + data_provenance;
    // Text beyond the limit is cut from the end, so the lines on the data files, appended last,
    // are lost before the settings and the command.
    const std::vector<unsigned char> bytes = play::write_network(*w, provenance.substr(0, play::MAX_PROVENANCE_BYTES));
    std::ofstream out(r.out, std::ios::binary);
    // A stream that failed to open also fails this write, so one test covers both cases.
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "keldra-train: cannot write %s\n", r.out.c_str());
        return 1;
    }
    std::printf("wrote %s (%zu bytes); integers and reals differ by %.2f centipawns on average\n", r.out.c_str(),
                bytes.size(), agreement(state, *w, data));
    return 0;
}

}  // namespace

// Reads the options and the data, trains, exports.
int main(int argc, char** argv) {
    learn::command_line line(argc, argv,
                             {"out", "checkpoint", "threads", "epochs", "batch", "rate", "final-rate", "score-weight",
                              "scale", "holdout", "seed", "note"});
    train_run r;
    if (!read_run(line, r)) return 2;
    learn::training_data data;
    std::string data_provenance;
    if (!load_data(line.plain(), data, data_provenance)) return 1;
    // Rounded to the nearest position: 1000 at 0.02 hold out 20 and train on 980, while 10 at 0.02
    // hold out none. The held-out part is the tail of the joined data, so the order of the files
    // on the command line decides what falls in it.
    data.trained = data.positions.size() -
                   static_cast<size_t>(std::llround(r.holdout * static_cast<double>(data.positions.size())));
    std::printf("%zu positions: %zu trained on, %zu held out; %d threads\n", data.positions.size(), data.trained,
                data.positions.size() - data.trained, r.settings.threads);
    learn::training_state state;
    if (!start_or_resume(r, data, state)) return 1;
    const double held_out = train_epochs(r, data, state);
    return export_network(r, line, data, state, held_out, data_provenance);
}
