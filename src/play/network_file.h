// The network file, little-endian, every field checked when it is read:
//     8 bytes  magic "KLDRNNET"
//     uint32   format version (1)
//     uint32   architecture (1: both views' inputs -> HIDDEN each, squared clipped activation -> 1)
//     uint32   inputs per view, hidden units per view, outputs (1280, 256, 1)
//     uint32   activation scale, output weight scale, output scale (255, 64, centipawns of one unit)
//     uint32   length of the provenance text, then the text (UTF-8, no terminator): the data,
//              rounds, seeds and commit the network was made with
//     uint64   checksum: 64-bit FNV-1a of the output scale's four bytes, then of the weights' as stored
//     weights  int16 feature weights by input, each row HIDDEN long; int16 feature biases (HIDDEN);
//              int16 output weights (2 x HIDDEN, the side to move's half first); int32 output bias
// The file ends with the weights: a shorter or longer one is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "play/network.h"

namespace play {

// No provenance text is longer than this.
constexpr uint32_t MAX_PROVENANCE_BYTES = 1u << 16;

// Reads a network file's bytes into `out` (and its provenance into `provenance`); returns nullptr,
// or the reason the bytes are no usable network (nothing is then promised of `out`).
const char* read_network(const unsigned char* data, size_t size, network_weights& out, std::string& provenance);

// The file's bytes for a network and its provenance.
std::vector<unsigned char> write_network(const network_weights& w, const std::string& provenance);

}  // namespace play
