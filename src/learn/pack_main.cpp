// keldra-pack: the generator's sample lines (learn/data_format.h) turned into the trainer's position
// file (learn/position_file.h). Reads the named files, or standard input for "-" or none, so that
// compressed data streams in: xz -dc data.txt.xz | keldra-pack --out data.pos
#include <cstdio>
#include <string>
#include <vector>

#include "learn/command_line.h"
#include "learn/data_format.h"
#include "learn/packed_position.h"
#include "learn/position_file.h"
#include "rules/fen.h"
#include "rules/game_position.h"
#include "rules/keys.h"
#include "rules/position.h"

namespace {

constexpr const char* USAGE =
    "usage: keldra-pack --out FILE [--source TEXT] [DATA_FILE|-]...\n"
    "Packs the sample lines of the data files (standard input for '-' or none) into the trainer's\n"
    "position file FILE, 34 bytes a position. TEXT (what the data is), the command and the data's\n"
    "provenance comments become the file's provenance. A position of more than 40 pieces is left out.\n";
constexpr int WHITE_WIN_SCORE = 2;  // White's result doubled: 0, 1 or 2

struct pack_run {
    std::vector<learn::packed_position> records;
    std::string comments;
    uint64_t left_out = 0;
};

// The sample's labels turned to the side to move's view, and its board packed.
bool pack_sample(const learn::data_sample& sample, learn::packed_position& out) {
    setup_position(game_position, sample.fen);
    const int white_result = static_cast<int>(sample.result * 2 + 0.5);
    const int result = side == LIGHT ? white_result : WHITE_WIN_SCORE - white_result;
    const int score = side == LIGHT ? sample.score : -sample.score;
    return learn::pack_board(color, piece, side, score, static_cast<learn::packed_result>(result), out);
}

// Every line of one input: comments kept for the provenance, samples packed.
bool pack_stream(std::FILE* in, const std::string& name, pack_run& run) {
    char line[learn::DATA_LINE_SIZE * 2];
    learn::data_sample sample;
    long long number = 0;
    while (std::fgets(line, sizeof line, in) != nullptr) {
        ++number;
        if (learn::is_comment_line(line)) {
            if (line[0] == '#') run.comments += line;
            continue;
        }
        if (!learn::parse_sample_line(line, sample)) {
            std::fprintf(stderr, "keldra-pack: %s:%lld: not a sample line\n", name.c_str(), number);
            return false;
        }
        learn::packed_position p;
        if (pack_sample(sample, p))
            run.records.push_back(p);
        else
            ++run.left_out;
    }
    return true;
}

// Opens one input ("-": standard input) and packs it.
bool pack_input(const std::string& name, pack_run& run) {
    if (name == "-") return pack_stream(stdin, "standard input", run);
    std::FILE* in = std::fopen(name.c_str(), "r");
    if (in == nullptr) {
        std::fprintf(stderr, "keldra-pack: cannot read %s\n", name.c_str());
        return false;
    }
    const bool good = pack_stream(in, name, run);
    std::fclose(in);
    return good;
}

}  // namespace

// Reads every input, then writes the position file at once (its provenance comes first).
int main(int argc, char** argv) {
    learn::command_line line(argc, argv, {"out", "source"});
    const std::string out = line.text("out", "");
    if (!line.fault().empty() || out.empty()) {
        std::fprintf(stderr, "keldra-pack: %s\n%s", out.empty() ? "--out FILE is needed" : line.fault().c_str(), USAGE);
        return 2;
    }
    init_hashpieces();
    pack_run run;
    std::vector<std::string> inputs = line.plain();
    if (inputs.empty()) inputs.push_back("-");
    for (const std::string& name : inputs)
        if (!pack_input(name, run)) return 1;
    const std::string provenance =
        "source: " + learn::without_folders(line.text("source", "unnamed")) + "\npacked by: " + line.typed() + "\n" + run.comments;
    std::string fault;
    if (!learn::write_position_file(out, run.records, provenance, fault)) {
        std::fprintf(stderr, "keldra-pack: %s\n", fault.c_str());
        return 1;
    }
    std::printf("%zu positions packed into %s, %llu of more than 40 pieces left out\n", run.records.size(), out.c_str(),
                static_cast<unsigned long long>(run.left_out));
    return 0;
}
