// The stages of the move picker.
#include "play/picker.h"

#include <algorithm>
#include <cstdint>

#include "play/exchange.h"
#include "rules/evasions.h"
#include "rules/generation.h"
#include "rules/pseudo_legal.h"

namespace play {

namespace {

// A victim's value weighs this much more than the capture history.
constexpr int VICTIM_WEIGHT = 16;
constexpr int CAPTURE_HISTORY_DIVISOR = 16;
// Among evasions captures come before every quiet move, whatever its history, and the stored move
// before them all.
constexpr int32_t EVASION_CAPTURE_BASE = 1 << 20;
constexpr int32_t EVASION_TABLE_MOVE = INT32_MAX;

// The piece a noisy move takes (a pawn for en passant), EMPTY for a quiet promotion.
inline int victim_of(const position& pos, move m) {
    if (move_bits(m) & MOVE_EP) return PAWN;
    return (move_bits(m) & MOVE_CAPTURE) ? pos.piece[move_to(m)] : EMPTY;
}

// Whether a noisy move is worth trying among the first: a promotion to a queen, or a capture that
// does not lose material by the exchange count.
inline bool is_good_noisy(const position& pos, move m) {
    if ((move_bits(m) & MOVE_PROMOTE) && move_promote(m) != QUEEN) return false;
    return exchange_at_least(pos, m, 0);
}

}  // namespace

move_picker::move_picker(worker& w, int height, move table_move, stage start)
    : w_(w), ply_(height), table_move_(table_move), killers_{NULL_MOVE, NULL_MOVE}, counter_(NULL_MOVE), stage_(start),
      first_(w.pos.move_top), cursor_(w.pos.move_top), end_(w.pos.move_top), bad_end_(w.pos.move_top),
      legality_(start == stage::evasion_init ? legality_test{} : prepare_legality_test(w.pos)) {
    if (start != stage::evasion_init && table_move_ != NULL_MOVE && !is_pseudo_legal(w.pos, table_move_))
        table_move_ = NULL_MOVE;
}

move_picker::move_picker(worker& w, int height, move table_move) : move_picker(w, height, table_move, stage::table_move) {
    const ply_state* ss = w.stack() + height;
    killers_[0] = ss->killers[0];
    killers_[1] = ss->killers[1];
    const ply_state& previous = ss[-1];
    // After a pass there is no move to answer. The index is the one update_statistics writes: the
    // mover's code and the destination of the previous move.
    if (height > 0 && previous.current != NULL_MOVE)
        counter_ = w.history.counter[previous.moved_piece][move_to(previous.current)];
}

move_picker move_picker::for_quiescence(worker& w, int height, move table_move) {
    move_picker p(w, height, table_move, stage::qs_table_move);
    // The table is shared with the main search, which also stores quiet best moves.
    if (p.table_move_ != NULL_MOVE && !is_noisy(p.table_move_)) p.table_move_ = NULL_MOVE;
    return p;
}

move_picker move_picker::for_evasions(worker& w, int height, move table_move) {
    return move_picker(w, height, table_move, stage::evasion_init);
}

// Victim first, then the capture history; a promotion counts its new piece as the victim.
void move_picker::score_noisy(int from, int to) const {
    position& pos = w_.pos;
    for (int i = from; i < to; ++i) {
        const move m = pos.move_stack[i].m;
        const int victim = victim_of(pos, m);
        int score = (victim == EMPTY ? 0 : piece_value[victim]) * VICTIM_WEIGHT;
        if (move_bits(m) & MOVE_PROMOTE) score += piece_value[move_promote(m)] * VICTIM_WEIGHT;
        if (victim != EMPTY)
            score += w_.history.capture[pos.piece[move_from(m)]][move_to(m)][victim] / CAPTURE_HISTORY_DIVISOR;
        pos.move_stack[i].score = score;
    }
}

// The quiet and continuation history of the side to move.
void move_picker::score_quiet(int from, int to) const {
    position& pos = w_.pos;
    const ply_state* ss = w_.stack() + ply_;
    const continuation_table* one = ss[-1].continuation;
    const continuation_table* two = ss[-2].continuation;
    for (int i = from; i < to; ++i) {
        const move m = pos.move_stack[i].m;
        const int f = move_from(m);
        pos.move_stack[i].score =
            w_.history.quiet_score(pos.side, pos.side * PIECE_KINDS + pos.piece[f], f, move_to(m), one, two);
    }
}

// The stored move first, then the captures and promotions as score_noisy orders them, then the
// quiet moves by history.
void move_picker::score_evasions(int from, int to) const {
    position& pos = w_.pos;
    score_noisy(from, to);
    for (int i = from; i < to; ++i) {
        const move m = pos.move_stack[i].m;
        const int noisy_score = pos.move_stack[i].score;
        if (m == table_move_) {
            pos.move_stack[i].score = EVASION_TABLE_MOVE;
        } else if (is_noisy(m)) {
            pos.move_stack[i].score = EVASION_CAPTURE_BASE + noisy_score;
        } else {
            score_quiet(i, i + 1);
        }
    }
}

// Whether a quiet move was already handed out by its own stage.
bool move_picker::is_special_quiet(move m) const {
    // This stage is reached only while quiet moves are wanted, so a generated move equal to a
    // killer or the counter move has been returned before.
    return m == table_move_ || m == killers_[0] || m == killers_[1] || m == counter_;
}

move move_picker::pick_best() {
    position& pos = w_.pos;
    // The highest score first, in a plain loop the compiler runs in vector registers, then its entry.
    int32_t best_score = pos.move_stack[cursor_].score;
    for (int i = cursor_ + 1; i < end_; ++i) best_score = std::max(best_score, pos.move_stack[i].score);
    int best = cursor_;
    while (pos.move_stack[best].score != best_score) ++best;
    const move_entry chosen = pos.move_stack[best];
    pos.move_stack[best] = pos.move_stack[cursor_];
    pos.move_stack[cursor_] = chosen;
    ++cursor_;
    return chosen.m;
}

// Walks the stages until one has a move.
move move_picker::next() {
    position& pos = w_.pos;
    last_quiet_ = last_losing_ = false;
    for (;;) {
        switch (stage_) {
            case stage::table_move:
                stage_ = stage::noisy_init;
                if (table_move_ != NULL_MOVE) return table_move_;
                break;
            case stage::noisy_init:
                pos.move_top = first_;
                generation::noisy_moves<generation::no_score>(pos);
                end_ = pos.move_top;
                score_noisy(first_, end_);
                stage_ = stage::good_noisy;
                break;
            case stage::good_noisy:
                while (cursor_ < end_) {
                    const move m = pick_best();
                    if (m == table_move_) continue;
                    if (is_good_noisy(pos, m)) return m;
                    pos.move_stack[bad_end_++].m = m;
                }
                stage_ = stage::killer1;
                break;
            case stage::killer1:
            case stage::killer2: {
                const int k = stage_ == stage::killer1 ? 0 : 1;
                stage_ = stage_ == stage::killer1 ? stage::killer2 : stage::counter;
                const move m = killers_[k];
                if (skip_quiets_ || m == NULL_MOVE || m == table_move_ || is_noisy(m) || !is_pseudo_legal(pos, m))
                    break;
                last_quiet_ = true;
                return m;
            }
            case stage::counter: {
                stage_ = stage::quiet_init;
                const move m = counter_;
                if (skip_quiets_ || m == NULL_MOVE || m == table_move_ || m == killers_[0] || m == killers_[1] ||
                    is_noisy(m) || !is_pseudo_legal(pos, m))
                    break;
                last_quiet_ = true;
                return m;
            }
            case stage::quiet_init:
                if (skip_quiets_) {
                    stage_ = stage::bad_noisy;
                    cursor_ = first_;
                    break;
                }
                pos.move_top = end_;
                generation::quiet_moves<generation::no_score>(pos);
                cursor_ = end_;
                end_ = pos.move_top;
                score_quiet(cursor_, end_);
                stage_ = stage::quiet;
                break;
            case stage::quiet:
                while (!skip_quiets_ && cursor_ < end_) {
                    const move m = pick_best();
                    if (is_special_quiet(m)) continue;
                    last_quiet_ = true;
                    return m;
                }
                stage_ = stage::bad_noisy;
                cursor_ = first_;
                break;
            case stage::bad_noisy:
                if (cursor_ >= bad_end_) {
                    stage_ = stage::done;
                    break;
                }
                last_losing_ = true;
                return pos.move_stack[cursor_++].m;
            case stage::qs_table_move:
                stage_ = stage::qs_noisy_init;
                if (table_move_ != NULL_MOVE) return table_move_;
                break;
            case stage::qs_noisy_init:
                pos.move_top = first_;
                generation::noisy_moves<generation::no_score>(pos);
                end_ = pos.move_top;
                score_noisy(first_, end_);
                stage_ = stage::qs_noisy;
                break;
            case stage::qs_noisy:
                while (cursor_ < end_) {
                    const move m = pick_best();
                    if (m == table_move_) continue;
                    if (is_good_noisy(pos, m)) return m;
                }
                stage_ = stage::done;
                break;
            case stage::evasion_init:
                pos.move_top = first_;
                generate_evasions(pos);
                end_ = pos.move_top;
                score_evasions(first_, end_);
                stage_ = stage::evasions;
                break;
            case stage::evasions:
                if (cursor_ < end_) return pick_best();
                stage_ = stage::done;
                break;
            case stage::done:
                return NULL_MOVE;
        }
    }
}

// Every evasion is legal; other moves pass the legality test of the node first.
move move_picker::next_legal() {
    for (;;) {
        const move m = next();
        if (m == NULL_MOVE || stage_ == stage::evasions || is_legal(w_.pos, legality_, m)) return m;
    }
}

}  // namespace play
