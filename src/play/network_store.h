// The network the playing search evaluates with: the built-in one, or one loaded from a file. A load
// that fails leaves the network in use as it was.
#pragma once

#include <string>

#include "play/network.h"

namespace play {

// The name that stands for the built-in network.
constexpr const char* DEFAULT_NETWORK_NAME = "<default>";

// The network in use, or nullptr when the build has none built in and none was loaded.
const network_weights* network_in_use();
// Where the network in use came from ("built-in", a file name, or "none") and its provenance text.
const std::string& network_origin();
const std::string& network_provenance();

// Puts the built-in network in use again; returns nullptr, or why it cannot (none built in, or its
// file refused).
const char* use_default_network();
// Reads the file at `path` and puts it in use; returns nullptr, or why it was refused.
const char* use_network_file(const std::string& path);

}  // namespace play
