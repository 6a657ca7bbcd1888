// The trainer's file of packed positions: a header (magic, version, record size, count, provenance
// text) and the records as they are in memory, little-endian:
//     8 bytes  "KLDPOSNS"
//     uint32   version (1)
//     uint32   record size (34, see learn/packed_position.h)
//     uint64   number of records
//     uint32   length of the provenance text, then the text (no terminator)
//     records
// Such files are made from the generator's text lines by keldra-pack and kept out of the source tree
// (README: "How the network is made").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "learn/packed_position.h"

namespace learn {

// Writes `records` with their provenance to `path`; false (with `fault`) when it cannot.
bool write_position_file(const std::string& path, const std::vector<packed_position>& records,
                         const std::string& provenance, std::string& fault);

// Appends every record of the file at `path` to `out` and its provenance to `provenance`; false, with
// the reason in `fault`, when the file is missing, foreign, cut short, too long or has a bad record.
bool read_position_file(const std::string& path, std::vector<packed_position>& out, std::string& provenance,
                        std::string& fault);

}  // namespace learn
