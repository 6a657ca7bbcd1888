// "go": the plan of the search, the cases with no search to run, the book, then the chosen search
// through the one searcher interface, and exactly one "bestmove".
#pragma once

namespace uci_mode {

// Runs "go" from its words after the command word.
void command_go(char** words, int count);

}  // namespace uci_mode
