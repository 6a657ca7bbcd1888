// Program entry: the console engine, or with the argument "bench" the UCI mode's benchmark alone.
#include <cstdio>
#include <cstring>

#include "front/console.h"
#include "front/uci.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0) return command_line_bench();
    // Standard input unbuffered: while a search runs in UCI mode the input's thread polls the
    // descriptor for "stop", so no line may sit read ahead in a buffer where the poll cannot see it.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    return console_main();
}
