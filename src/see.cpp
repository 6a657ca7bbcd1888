// Static exchange evaluation: the material outcome of a capture sequence on one square.
#include "see.h"

#include <algorithm>
#include <utility>

#include "position.h"

int attackers[2][ATTACKER_SLOTS];
int attacker_count[2];
int victim_value;

namespace {

// The longest exchange: every attacker of both sides, plus the first capture.
constexpr int MAX_EXCHANGE = 2 * (ATTACKER_SLOTS + 1) + 1;

// Lists piece code p for side c, dropping it when the list is full.
inline void add_attacker(int c, int p) {
    if (attacker_count[c] < ATTACKER_SLOTS) attackers[c][attacker_count[c]++] = p;
}

// Whether a pawn on the first diagonal square, reached from the target in direction d, attacks it.
inline bool pawn_attacks_from(int c, int d) {
    if (c == LIGHT) return d == 11 || d == 13;
    return d == -13 || d == -11;
}

// Lists the piece nearest to t along ray DIR among the squares `pieces`, if it attacks t from there:
// a slider of the ray's kind, or on the neighbouring square a king or a pawn that takes towards t.
template <int DIR>
inline void add_ray_attacker(int t, square_set pieces) {
    const square_set on_ray = pieces & ray_sets[DIR][t];
    if (on_ray == 0) return;
    const int s = nearest_on_ray(on_ray, DIR);
    const int p = piece[s];
    constexpr bool diagonal = DIR >= FIRST_DIAGONAL_DIRECTION;
    if (s == ray_neighbours[DIR][t] && (p == KING || (diagonal && p == PAWN && pawn_attacks_from(color[s], ray_steps[DIR])))) {
        add_attacker(color[s], p);
        return;
    }
    if (diagonal ? moves_diagonally(p) : moves_along_lines(p)) add_attacker(color[s], p);
}

// The rays in their order: the lines, then the diagonals.
template <int... DIRS>
inline void add_ray_attackers(int t, square_set pieces, std::integer_sequence<int, DIRS...>) {
    (add_ray_attacker<DIRS>(t, pieces), ...);
}

}  // namespace

// Appends the attackers of t among the squares `pieces`: the first piece along every line and
// diagonal that attacks from there, then every knight-jump piece.
void collect_attackers(int t, square_set pieces) {
    add_ray_attackers(t, pieces, std::make_integer_sequence<int, RAY_DIRECTIONS>{});
    if (((knight_jumpers[LIGHT] | knight_jumpers[DARK]) & pieces & knight_sets[t]) == 0) return;
    for (int d : move_offsets[KNIGHT]) {
        const int s = step_square(t, d);
        if (s >= 0 && (pieces & square_bit(s)) && jumps_like_knight(piece[s])) add_attacker(color[s], piece[s]);
    }
}

// Brings side s's least valuable remaining attacker (the first of equals) to index `start`.
int pick_least_attacker(int s, int start) {
    int best = start;
    for (int i = start + 1; i < attacker_count[s]; ++i)
        if (piece_value[attackers[s][i]] < piece_value[attackers[s][best]]) best = i;
    std::swap(attackers[s][start], attackers[s][best]);
    return attackers[s][start];
}

// Exchange value of move m for the side to move; a move to an empty square has victim value 0.
int see(move m) {
    const int f = move_from(m);
    const int t = move_to(m);
    attacker_count[LIGHT] = attacker_count[DARK] = 0;
    const int mover = piece[f];
    add_attacker(side, mover);
    // The mover is lifted off its square: a slider behind it attacks through.
    collect_attackers(t, occupied & ~square_bit(f));
    victim_value = piece[t] == EMPTY ? 0 : piece_value[piece[t]];
    int result = victim_value;
    if (attacker_count[other_side] != 0) {
        // Swap list: each entry is what the side capturing at that depth has gained so far.
        int gain[MAX_EXCHANGE];
        int used[2] = {0, 0};
        used[side] = 1;
        gain[0] = victim_value;
        int on_target = piece_value[mover];
        int d = 0;
        for (int s = other_side; used[s] < attacker_count[s]; s ^= 1) {
            const int p = pick_least_attacker(s, used[s]);
            ++used[s];
            ++d;
            gain[d] = on_target - gain[d - 1];
            on_target = piece_value[p];
        }
        for (; d > 0; --d) gain[d - 1] = -std::max(-gain[d - 1], gain[d]);
        result = gain[0];
    }
    return result;
}
