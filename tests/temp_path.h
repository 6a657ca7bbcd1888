// A file name of the test's own under the test framework's temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

// The tests run as processes of their own side by side, so a fixed name in the shared temporary
// folder would let one test remove or overwrite another's file: the process number keeps them apart.
inline std::string own_temp_path(const std::string& stem) {
    return testing::TempDir() + stem + "-" + std::to_string(getpid());
}
