// The lazily updated accumulator stack.
#include "play/accumulator_stack.h"

#include <cstring>

namespace play {

// The root's accumulator from the board.
void accumulator_stack::reset(const position& pos, const network_weights& w, const network_kernels& k) {
    weights_ = &w;
    kernels_ = &k;
    top_ = 0;
    refresh_accumulator(pos, w, k, entries_[0].values);
    entries_[0].computed = true;
}

// Every entry cleared, then the root made as a search starts it.
void accumulator_stack::touch(const position& pos, const network_weights& w, const network_kernels& k) {
    std::memset(static_cast<void*>(entries_), 0, sizeof entries_);
    reset(pos, w, k);
}

// The move's changes are read now, while the board shows them; the sums wait for an evaluation.
void accumulator_stack::push_move(const position& pos) {
    entry& e = entries_[++top_];
    e.changes = last_move_changes(pos);
    e.computed = false;
}

// A pass changes no piece: its accumulator is a copy.
void accumulator_stack::push_null() {
    entry& e = entries_[++top_];
    e.changes.added_count = 0;
    e.changes.removed_count = 0;
    e.computed = false;
}

// From the nearest computed ply up to the current one, each from the one below.
const accumulator& accumulator_stack::current() {
    int first = top_;
    while (!entries_[first].computed) --first;
    for (int i = first + 1; i <= top_; ++i) {
        update_accumulator(*weights_, *kernels_, entries_[i - 1].values, entries_[i].changes, entries_[i].values);
        entries_[i].computed = true;
    }
    return entries_[top_].values;
}

// The current accumulator through the output layer.
int accumulator_stack::evaluate(int side_to_move) {
    return accumulator_score(*weights_, *kernels_, current(), side_to_move);
}

}  // namespace play
