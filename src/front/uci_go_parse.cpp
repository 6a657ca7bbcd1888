// Reading the words of "go".
#include "front/uci_go_parse.h"

#include <algorithm>
#include <optional>

#include "front/uci_output.h"
#include "front/uci_words.h"
#include "rules/game_position.h"
#include "rules/makemove.h"
#include "rules/notation.h"
#include "rules/position.h"

namespace uci_mode {

namespace {

// The number after words[i] when there is one (it is then taken, i moves on), else 0: a limit named
// without a number still counts as named.
template <typename T>
T number_after(char** words, int count, int& i) {
    T value = 0;
    if (i + 1 < count && read_number(words[i + 1], value)) {
        ++i;
        return value;
    }
    return 0;
}

// The field of a "go" word that takes a 32-bit number, or nullptr.
std::optional<int>* int_field_of(go_request& r, const char* w) {
    struct field {
        const char* word;
        std::optional<int> go_request::*member;
    };
    static constexpr field FIELDS[] = {
        {"movestogo", &go_request::moves_to_go},
        {"depth", &go_request::depth},
        {"mate", &go_request::mate},
        {"movetime", &go_request::move_time_ms},
    };
    static constexpr const char* SIDE_WORDS[2][2] = {{"wtime", "btime"}, {"winc", "binc"}};
    for (int c = LIGHT; c <= DARK; ++c) {
        if (same_name(w, SIDE_WORDS[0][c])) return &r.time_ms[c];
        if (same_name(w, SIDE_WORDS[1][c])) return &r.increment_ms[c];
    }
    for (const field& f : FIELDS)
        if (same_name(w, f.word)) return &(r.*f.member);
    return nullptr;
}

// The generated move that `text` names here, or NULL_MOVE.
move move_named(const char* text) {
    const int index = parse_coord_move(game_position, text);
    return index >= 0 ? move_stack[index].m : NULL_MOVE;
}

// The moves after "searchmoves" at words[i]: every following word that names a move here (the legal
// ones kept, each once); i is left on the last of them.
void read_search_moves(char** words, int count, int& i, root_move_list& list) {
    list.count = 0;
    for (; i + 1 < count; ++i) {
        const move m = move_named(words[i + 1]);
        if (m == NULL_MOVE) return;
        const move* const listed_end = list.moves + list.count;
        const bool listed = std::find(static_cast<const move*>(list.moves), listed_end, m) != listed_end;
        if (is_legal_here(game_position, m) && !listed && list.count < MAX_SEARCH_MOVES) list.moves[list.count++] = m;
    }
}

}  // namespace

// Word by word; a number word belongs to the limit before it.
go_request read_go(char** words, int count, root_move_list& moves) {
    go_request r;
    moves.count = 0;
    bool moves_listed = false;
    for (int i = 0; i < count; ++i) {
        const char* w = words[i];
        if (std::optional<int>* field = int_field_of(r, w)) {
            *field = number_after<int>(words, count, i);
        } else if (same_name(w, "nodes")) {
            r.nodes = number_after<long long>(words, count, i);
        } else if (same_name(w, "infinite")) {
            r.infinite = true;
        } else if (same_name(w, "ponder")) {
            r.ponder = true;
        } else if (same_name(w, "searchmoves")) {
            moves_listed = true;
            read_search_moves(words, count, i, moves);
        }
    }
    if (moves_listed && moves.count == 0) send("info string searchmoves names no legal move here: every move is searched");
    return r;
}

}  // namespace uci_mode
