// What the tests of the UCI "position" command share: the command run on words of a text, and the
// FEN of what it set up.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "engine_setup.h"
#include "front/uci_position.h"
#include "rules/fen.h"
#include "rules/game_position.h"

// Runs "position" with the words of `text`; returns the refusal, or "" when it was set up.
inline std::string position_command(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<const char*> pointers;
    for (const std::string& w : words) pointers.push_back(w.c_str());
    char why[256];
    std::string refusal;
    capture_output([&] {
        const position_outcome outcome =
            set_position_from_words(pointers.data(), static_cast<int>(pointers.size()), why, sizeof why);
        refusal = outcome == position_outcome::set_up ? "" : why;
    });
    return refusal;
}

// The position's four FEN fields.
inline std::string current_fen() {
    char fen[FEN_TEXT_SIZE];
    write_fen(game_position, fen, sizeof fen);
    return fen;
}
