// The trainer's checkpoint: the whole training state (parameters, Adam's moments and step count, the
// epochs done, the logistic scale), written after every epoch so that a stopped run resumes where it
// stood. Little-endian: "KLDRTRCK", uint32 version, uint64 parameter count, uint64 steps, uint32
// epochs done, float64 scale, then the three vectors of float32.
#pragma once

#include <string>

#include "learn/network_training.h"

namespace learn {

// Writes the state to `path` through a temporary file, so that the file is whole or as before; false
// (with `fault`) when it cannot.
bool save_checkpoint(const std::string& path, const training_state& state, std::string& fault);
// Reads a state written by save_checkpoint; false (with `fault`) when the file is missing or is no
// checkpoint of this network.
bool load_checkpoint(const std::string& path, training_state& state, std::string& fault);

}  // namespace learn
