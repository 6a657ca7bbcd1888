"""Opening books grown from Fairy-Stockfish's analysis of the ten-file variant.

How the books are made (all settings below are the defaults, and the
defaults are what produced the committed files):

  * Every position is searched by Fairy-Stockfish (variant "gothic") with
    one thread, 16 MB hash, a cleared hash ("ucinewgame") before every
    search and a fixed depth of 15 plies.  Each search is therefore
    independent of the ones before it, and the books are the same no
    matter how many worker processes share the work.
  * Book side to move: MultiPV 6 (8 at the root), and only moves that
    score within 30 cp of the best move are kept, at most 4 (6 at the
    root).  Weights: best move 3, within 10 cp of it 2, within 30 cp 1.
  * Opponent to move: MultiPV 4 (8 at the root); the replies within 75 cp
    of its best are all kept, with the same weights (best 3, within 10 cp
    2, otherwise 1).
  * Each node carries the probability of reaching it (the product of the
    normalised weights on the way).  The tree grows best-first: the most
    probable open node is expanded, in fixed batches of 20 so the result
    does not depend on scheduling, until there are 260 open lines or no
    node below ply 10 is left.  Ties are broken by the move text.
  * Each open line is then continued with the engine's best move for both
    sides (MultiPV 1, same depth) for 8 more plies, kept within 10-20
    plies; white book lines end on a white move, black book lines on a
    black move.
  * A line's repetition count is its probability scaled so the book holds
    about 520 lines, rounded, at least 1.  So at every book position the
    line counts of the moves follow their 3/2/1 weights, up to rounding
    (deep in the tree the floor of 1 flattens them somewhat).
  * Finally every move of every line is checked against the legal move
    list ("go perft 1") of the position before it; the files are written
    only if all lines pass.

With these settings one run does about 5000 searches and takes some 25
minutes with 10 workers on a 15-core machine.  The committed books have
516 (white, 272 distinct) and 514 (black, 288 distinct) lines of 11-16
plies.
"""

import fractions

from .pool import Pool
from .process import EngineFault
from .uci_client import FairyStockfish

WHITE_BOOK = "book_ambrel_white.txt"
BLACK_BOOK = "book_ambrel_black.txt"

DEFAULT_DEPTH = 15
HASH_MB = 16

# Book side: how many principal variations to ask for, how many moves to
# keep at most, and the score margin (cp) to the best move.
BOOK_MULTIPV = 6
BOOK_MULTIPV_ROOT = 8
BOOK_KEEP = 4
BOOK_KEEP_ROOT = 6
BOOK_MARGIN = 30

# Opponent side.
OPP_MULTIPV = 4
OPP_MULTIPV_ROOT = 8
OPP_KEEP = 4
OPP_KEEP_ROOT = 8
OPP_MARGIN = 75

# Weights by gap to the best move: best 3, within 10 cp 2, otherwise 1.
WEIGHT_BEST = 3
WEIGHT_CLOSE = 2
CLOSE_MARGIN = 10
WEIGHT_OTHER = 1

OPEN_LINES = 260        # stop growing the tree at this many open lines
BRANCH_PLY_LIMIT = 10   # no branching at or beyond this ply
BATCH = 20              # nodes expanded per round (fixed for reproducibility)
TAIL_PLIES = 8          # best-move plies added after the last branch
MIN_PLIES = 10
MAX_PLIES = 20
TOTAL_LINES = 520       # aimed-at number of lines including repetitions

MATE = 100000


class Searcher:
    """One Fairy-Stockfish process of the pool: one thread, a small hash, cleared before each search."""

    def __init__(self, path):
        self.client = FairyStockfish(path, options=[("Threads", 1), ("Hash", HASH_MB)], stderr="discard")
        self.multipv = None

    def search(self, moves, depth, multipv):
        """Return [(score_cp, move)] best first; [] if there is no move."""
        if multipv != self.multipv:
            self.client.set_option("MultiPV", multipv)
            self.multipv = multipv
        self.client.new_game()
        self.client.set_position(None, moves)
        best, lines = self.client.search(depth)
        if best is None:
            return []
        top = max(pv.depth for pv in lines.values())
        if top != depth:
            raise EngineFault(self.client.name, "search of %s stopped at depth %d"
                              % (" ".join(moves) or "startpos", top))
        result = [(centipawns(lines[k]), lines[k].moves[0]) for k in sorted(lines)
                  if lines[k].depth == top]
        if multipv == 1 and result[0][1] != best:
            raise EngineFault(self.client.name, "bestmove %s differs from pv %s"
                              % (best, result[0][1]))
        return result

    def legal_moves(self, moves):
        """The legal moves after `moves` from the start position."""
        self.client.set_position(None, moves)
        return set(self.client.legal_moves())

    def close(self):
        """Ends the engine process."""
        self.client.close()


def centipawns(pv):
    """A score in centipawns, mates as MATE less the moves to mate."""
    if pv.score_kind == "cp":
        return pv.score
    return MATE - pv.score if pv.score > 0 else -MATE - pv.score


class BookPool(Pool):
    """The searchers side by side; counts the searches made."""

    def __init__(self, path, workers):
        super().__init__(lambda: Searcher(path), workers)
        self.searches = 0

    def search(self, jobs, depth):
        """jobs: [(moves, multipv)] -> list of search results, same order."""
        with self.lock:
            self.searches += len(jobs)
        return self.map(lambda eng, job: eng.search(job[0], depth, job[1]), jobs)

    def legal(self, positions):
        """The legal-move sets of the positions after each list of moves."""
        return self.map(lambda eng, moves: eng.legal_moves(moves), positions)


def weight(rank, gap):
    """The weight of the move ranked `rank`, `gap` centipawns below the best."""
    if rank == 0:
        return WEIGHT_BEST
    if gap <= CLOSE_MARGIN:
        return WEIGHT_CLOSE
    return WEIGHT_OTHER


def search_width(book_to_move, ply):
    """How many principal variations to ask for at this ply."""
    if book_to_move:
        return BOOK_MULTIPV_ROOT if ply == 0 else BOOK_MULTIPV
    return OPP_MULTIPV_ROOT if ply == 0 else OPP_MULTIPV


def choose(result, book_to_move, ply):
    """Pick the moves to branch on and their weights from a search."""
    if not result:
        return []
    if book_to_move:
        keep = BOOK_KEEP_ROOT if ply == 0 else BOOK_KEEP
        margin = BOOK_MARGIN
    else:
        keep = OPP_KEEP_ROOT if ply == 0 else OPP_KEEP
        margin = OPP_MARGIN
    best = result[0][0]
    chosen = []
    for rank, (score, move) in enumerate(result[:keep]):
        gap = best - score
        if gap > margin:
            break
        chosen.append((move, weight(rank, gap)))
    return chosen


class Node:
    """An open line of the tree and the probability of reaching it."""

    __slots__ = ("moves", "prob")

    def __init__(self, moves, prob):
        self.moves = moves
        self.prob = prob


def line_length(branch_ply, book_color):
    """Target length for a line whose branching ended at branch_ply."""
    n = min(max(branch_ply + TAIL_PLIES, MIN_PLIES), MAX_PLIES)
    # White book lines end on a white move (odd length), black on black.
    if n % 2 != (1 if book_color == 0 else 0):
        n = n + 1 if n < MAX_PLIES else n - 1
    return n


def grow(pool, depth, book_color, log):
    """Best-first tree growth; returns the open lines as Nodes."""
    frontier = [Node((), fractions.Fraction(1))]
    closed = set()          # lines that cannot be expanded
    rounds = 0
    while len(frontier) < OPEN_LINES:
        cands = [n for n in frontier
                 if len(n.moves) < BRANCH_PLY_LIMIT and n.moves not in closed]
        if not cands:
            break
        cands.sort(key=lambda n: (-n.prob, n.moves))
        batch = cands[:BATCH]
        jobs = []
        for n in batch:
            ply = len(n.moves)
            book = ply % 2 == book_color
            jobs.append((list(n.moves), search_width(book, ply)))
        results = pool.search(jobs, depth)
        expanded = {}
        for n, res in zip(batch, results):
            ply = len(n.moves)
            chosen = choose(res, ply % 2 == book_color, ply)
            if not chosen:
                closed.add(n.moves)
                continue
            total = sum(w for _, w in chosen)
            expanded[n.moves] = [
                Node(n.moves + (m,), n.prob * fractions.Fraction(w, total))
                for m, w in chosen]
        new = []
        for n in frontier:
            new.extend(expanded.get(n.moves, [n]))
        frontier = new
        rounds += 1
        log("    round %2d: %3d open lines, deepest %d plies"
            % (rounds, len(frontier), max(len(n.moves) for n in frontier)))
    return frontier


def extend(pool, depth, leaves, book_color, log):
    """Continue each open line with best moves to its target length."""
    lines = [list(n.moves) for n in leaves]
    targets = [line_length(len(n.moves), book_color) for n in leaves]
    active = [i for i in range(len(lines)) if len(lines[i]) < targets[i]]
    while active:
        log("    %3d lines still growing" % len(active))
        results = pool.search([(lines[i], 1) for i in active], depth)
        still = []
        for i, res in zip(active, results):
            if not res:
                continue        # game over: the line ends here
            lines[i].append(res[0][1])
            if len(lines[i]) < targets[i]:
                still.append(i)
        active = still
    return lines


def repetitions(probs):
    """Scale probabilities to whole repetition counts near TOTAL_LINES."""
    def counts(scale):
        """The repetition counts at one scale."""
        return [max(1, int(p * scale + fractions.Fraction(1, 2)))
                for p in probs]
    scale = TOTAL_LINES
    while scale > 1 and sum(counts(scale)) > TOTAL_LINES:
        scale -= 1
    while sum(counts(scale + 1)) <= TOTAL_LINES:
        scale += 1
    return counts(scale)


def build_book(pool, depth, book_color, log):
    """One book: the tree grown, its lines extended, repeated by probability and sorted."""
    name = "white" if book_color == 0 else "black"
    log("  %s book: growing the tree" % name)
    leaves = grow(pool, depth, book_color, log)
    log("  %s book: extending %d lines" % (name, len(leaves)))
    lines = extend(pool, depth, leaves, book_color, log)
    reps = repetitions([n.prob for n in leaves])
    book = []
    for line, r in zip(lines, reps):
        if len(line) < MIN_PLIES:
            log("  dropped short line (game over): %s" % " ".join(line))
            continue
        book.extend([tuple(line)] * r)
    book.sort()
    return book


def write_book(path, book):
    """Writes a book file: one line a text line, each move followed by one space."""
    with open(path, "w", encoding="ascii", newline="\n") as f:
        for line in book:
            f.write("".join(m + " " for m in line) + "\n")


def print_settings(depth, workers, engine, log):
    """Logs the settings a build runs with."""
    log("settings:")
    log("  engine %s, variant gothic, depth %d, 1 thread, hash %d MB, "
        "%d workers" % (engine, depth, HASH_MB, workers))
    log("  book side: MultiPV %d (root %d), keep <= %d (root %d) within %d cp"
        % (BOOK_MULTIPV, BOOK_MULTIPV_ROOT, BOOK_KEEP, BOOK_KEEP_ROOT,
           BOOK_MARGIN))
    log("  opponent:  MultiPV %d (root %d), keep <= %d (root %d) within %d cp"
        % (OPP_MULTIPV, OPP_MULTIPV_ROOT, OPP_KEEP, OPP_KEEP_ROOT,
           OPP_MARGIN))
    log("  weights: best %d, within %d cp %d, otherwise %d"
        % (WEIGHT_BEST, CLOSE_MARGIN, WEIGHT_CLOSE, WEIGHT_OTHER))
    log("  tree: %d open lines, branching below ply %d, batches of %d, "
        "%d tail plies, %d-%d plies, ~%d lines per book"
        % (OPEN_LINES, BRANCH_PLY_LIMIT, BATCH, TAIL_PLIES, MIN_PLIES,
           MAX_PLIES, TOTAL_LINES))
