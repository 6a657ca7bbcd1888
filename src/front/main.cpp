// Program entry: the console engine.
#include <cstdio>

#include "front/console.h"

int main() {
    // Standard input unbuffered: a search in UCI mode polls the descriptor for "stop", so no line may
    // sit read ahead in a buffer where the poll cannot see it.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    return console_main();
}
