// Program entry: the console engine.
#include "console.h"

int main() { return console_main(); }
