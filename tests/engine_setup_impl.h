// Implementation of the output capture used by tests.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Redirects stdout to a temporary file while f runs and returns what was written.
template <typename F>
std::string capture_output(F f) {
    std::fflush(stdout);
    char name[] = "/tmp/keldra-capture-XXXXXX";
    const int fd = mkstemp(name);
    const int saved = dup(1);
    dup2(fd, 1);
    f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fd);
    unlink(name);
    return text;
}
