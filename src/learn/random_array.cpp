// Random arrays for caparandom: the pieces placed square by square on the first rank.
#include "learn/random_array.h"

#include <cstdio>
#include <initializer_list>

#include "rules/types.h"

namespace learn {

namespace {

constexpr char FREE = '.';
constexpr int SQUARE_COLOURS = 2;

// A random free file of the rank whose square has colour `colour` (file parity), or any colour
// when `colour` is negative.
int free_file(random_source& random, const char* rank, int colour) {
    int files[FILES];
    int count = 0;
    for (int f = 0; f < FILES; ++f)
        if (rank[f] == FREE && (colour < 0 || f % SQUARE_COLOURS == colour)) files[count++] = f;
    return files[random.below(count)];
}

// Places a pair of pieces on squares of both colours, the first on either.
void place_on_both_colours(random_source& random, char* rank, char first, char second) {
    const int colour = random.below(SQUARE_COLOURS);
    rank[free_file(random, rank, colour)] = first;
    rank[free_file(random, rank, colour ^ 1)] = second;
}

}  // namespace

// The bishops and the queen with the archbishop on both colours, then the chancellor and knights
// anywhere, and the rook, king, rook in the three files left.
void random_array_fen(random_source& random, char* fen, size_t size) {
    char rank[FILES + 1];
    for (char& c : rank) c = FREE;
    rank[FILES] = '\0';
    place_on_both_colours(random, rank, 'B', 'B');
    place_on_both_colours(random, rank, 'Q', 'A');
    for (char piece : {'C', 'N', 'N'}) rank[free_file(random, rank, -1)] = piece;
    int rooks[2];
    int found = 0;
    for (int f = 0; f < FILES; ++f) {
        if (rank[f] != FREE) continue;
        rank[f] = found == 1 ? 'K' : 'R';
        if (found != 1) rooks[found == 0 ? 0 : 1] = f;
        ++found;
    }
    char lower[FILES + 1];
    for (int f = 0; f <= FILES; ++f) lower[f] = rank[f] == '\0' ? '\0' : static_cast<char>(rank[f] - 'A' + 'a');
    std::snprintf(fen, size, "%s/pppppppppp/10/10/10/10/PPPPPPPPPP/%s w %c%c%c%c -", lower, rank, 'A' + rooks[1],
                  'A' + rooks[0], 'a' + rooks[1], 'a' + rooks[0]);
}

}  // namespace learn
