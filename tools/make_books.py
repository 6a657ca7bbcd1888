#!/usr/bin/env python3
"""Build Keldra's opening books from Fairy-Stockfish analysis.

Usage:
    tools/make-books [--depth D] [--out DIR] [--workers N] [--engine PATH]
    tools/make-books --check FILE... [--keldra [BINARY]]

The first form writes DIR/book_ambrel_white.txt (used when Keldra plays
white) and DIR/book_ambrel_black.txt (used when it plays black).  DIR
defaults to books/ in the repository that holds this script.  The second
form only validates existing book files and prints their summary; it
exits non-zero if any line is malformed or illegal.  With --keldra
every line is also typed into Keldra's console (build/keldra by default)
after "setfen <start position>", and any "Illegal move" answer counts as
a problem.

Book format: one opening line per text line, moves from the start position
in lower-case coordinate notation (e2e4, f1i1 for castling, e7e8q for a
promotion), each move followed by one space, LF line ends.  A line that
is repeated is picked proportionally more often: at each position the
engine counts the lines that continue the game so far with each move.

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

import argparse
import collections
import concurrent.futures
import fractions
import os
import re
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent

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

START_FEN = "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -"
KELDRA_PROMPT = "keldra> "

MOVE_RE = re.compile(r"[a-j][1-8][a-j][1-8][nbrqac]?\Z")


class EngineError(RuntimeError):
    pass


def find_engine():
    path = shutil.which("fairy-stockfish")
    if path:
        return path
    for path in ("/usr/games/fairy-stockfish", "/usr/bin/fairy-stockfish"):
        if os.access(path, os.X_OK):
            return path
    return None


class Engine:
    """One Fairy-Stockfish process spoken to over UCI."""

    def __init__(self, path):
        self.proc = subprocess.Popen(
            [path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.multipv = None
        self.send("uci")
        self.wait_for("uciok")
        self.send("setoption name UCI_Variant value gothic")
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value %d" % HASH_MB)
        self.sync()

    def send(self, text):
        try:
            self.proc.stdin.write(text + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError) as exc:
            raise EngineError("engine pipe closed: %s" % exc)

    def readline(self):
        line = self.proc.stdout.readline()
        if not line:
            raise EngineError("engine exited unexpectedly")
        return line.strip()

    def wait_for(self, word):
        while self.readline() != word:
            pass

    def sync(self):
        self.send("isready")
        self.wait_for("readyok")

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except (EngineError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()

    def position(self, moves):
        if moves:
            self.send("position startpos moves " + " ".join(moves))
        else:
            self.send("position startpos")

    def search(self, moves, depth, multipv):
        """Return [(score_cp, move)] best first; [] if there is no move."""
        if multipv != self.multipv:
            self.send("setoption name MultiPV value %d" % multipv)
            self.multipv = multipv
        self.send("ucinewgame")
        self.sync()
        self.position(moves)
        self.send("go depth %d" % depth)
        lines = {}
        while True:
            line = self.readline()
            if line.startswith("bestmove"):
                best = line.split()[1] if len(line.split()) > 1 else "(none)"
                break
            if not line.startswith("info ") or " pv " not in line:
                continue
            tok = line.split()
            if "lowerbound" in tok or "upperbound" in tok:
                continue
            d = int(tok[tok.index("depth") + 1])
            k = int(tok[tok.index("multipv") + 1]) if "multipv" in tok else 1
            i = tok.index("score")
            if tok[i + 1] == "cp":
                score = int(tok[i + 2])
            elif tok[i + 1] == "mate":
                n = int(tok[i + 2])
                score = MATE - n if n > 0 else -MATE - n
            else:
                continue
            pv = tok[tok.index("pv") + 1:]
            lines[k] = (d, score, pv[0])
        if best in ("(none)", "0000"):
            return []
        top = max(d for d, _, _ in lines.values())
        if top != depth:
            raise EngineError("search of %s stopped at depth %d"
                              % (" ".join(moves) or "startpos", top))
        result = [(lines[k][1], lines[k][2]) for k in sorted(lines)
                  if lines[k][0] == top]
        if multipv == 1 and result[0][1] != best:
            raise EngineError("bestmove %s differs from pv %s"
                              % (best, result[0][1]))
        return result

    def legal_moves(self, moves):
        self.position(moves)
        self.send("go perft 1")
        legal = set()
        while True:
            line = self.readline()
            if line.startswith("Nodes searched"):
                return legal
            m = re.match(r"(\S+): (\d+)\Z", line)
            if m:
                legal.add(m.group(1))


class Pool:
    """A fixed set of engine processes, one per worker thread."""

    def __init__(self, path, workers):
        self.path = path
        self.local = threading.local()
        self.engines = []
        self.lock = threading.Lock()
        self.executor = concurrent.futures.ThreadPoolExecutor(workers)
        self.searches = 0

    def engine(self):
        eng = getattr(self.local, "engine", None)
        if eng is None:
            eng = Engine(self.path)
            self.local.engine = eng
            with self.lock:
                self.engines.append(eng)
        return eng

    def map(self, func, items):
        return list(self.executor.map(lambda item: func(self.engine(), item),
                                      items))

    def search(self, jobs, depth):
        """jobs: [(moves, multipv)] -> list of search results, same order."""
        with self.lock:
            self.searches += len(jobs)
        return self.map(lambda eng, job: eng.search(job[0], depth, job[1]),
                        jobs)

    def legal(self, positions):
        return self.map(lambda eng, moves: eng.legal_moves(moves), positions)

    def close(self):
        self.executor.shutdown()
        for eng in self.engines:
            eng.close()


# ---------------------------------------------------------------- building

def weight(rank, gap):
    if rank == 0:
        return WEIGHT_BEST
    if gap <= CLOSE_MARGIN:
        return WEIGHT_CLOSE
    return WEIGHT_OTHER


def search_width(book_to_move, ply):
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
    __slots__ = ("moves", "prob")

    def __init__(self, moves, prob):
        self.moves = moves
        self.prob = prob


def line_length(branch_ply, book_colour):
    """Target length for a line whose branching ended at branch_ply."""
    n = min(max(branch_ply + TAIL_PLIES, MIN_PLIES), MAX_PLIES)
    # White book lines end on a white move (odd length), black on black.
    if n % 2 != (1 if book_colour == 0 else 0):
        n = n + 1 if n < MAX_PLIES else n - 1
    return n


def grow(pool, depth, book_colour, log):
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
            book = ply % 2 == book_colour
            jobs.append((list(n.moves), search_width(book, ply)))
        results = pool.search(jobs, depth)
        expanded = {}
        for n, res in zip(batch, results):
            ply = len(n.moves)
            chosen = choose(res, ply % 2 == book_colour, ply)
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


def extend(pool, depth, leaves, book_colour, log):
    """Continue each open line with best moves to its target length."""
    lines = [list(n.moves) for n in leaves]
    targets = [line_length(len(n.moves), book_colour) for n in leaves]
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
        return [max(1, int(p * scale + fractions.Fraction(1, 2)))
                for p in probs]
    scale = TOTAL_LINES
    while scale > 1 and sum(counts(scale)) > TOTAL_LINES:
        scale -= 1
    while sum(counts(scale + 1)) <= TOTAL_LINES:
        scale += 1
    return counts(scale)


def build_book(pool, depth, book_colour, log):
    name = "white" if book_colour == 0 else "black"
    log("  %s book: growing the tree" % name)
    leaves = grow(pool, depth, book_colour, log)
    log("  %s book: extending %d lines" % (name, len(leaves)))
    lines = extend(pool, depth, leaves, book_colour, log)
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
    with open(path, "w", encoding="ascii", newline="\n") as f:
        for line in book:
            f.write("".join(m + " " for m in line) + "\n")


# --------------------------------------------------------------- checking

def read_book(path, problems):
    """Parse a book file, recording format problems; returns move tuples."""
    data = Path(path).read_bytes()
    if not data:
        problems.append("%s: empty file" % path)
        return []
    if b"\r" in data:
        problems.append("%s: contains CR characters" % path)
    if not data.endswith(b"\n"):
        problems.append("%s: last line has no line end" % path)
    book = []
    for num, raw in enumerate(data.split(b"\n")[:-1] if data.endswith(b"\n")
                              else data.split(b"\n"), 1):
        try:
            text = raw.decode("ascii")
        except UnicodeDecodeError:
            problems.append("%s:%d: not ASCII" % (path, num))
            continue
        text = text.rstrip("\r")
        if not text.endswith(" ") or "  " in text or text.startswith(" "):
            problems.append("%s:%d: each move must be followed by exactly "
                            "one space" % (path, num))
        moves = text.split()
        bad = [m for m in moves if not MOVE_RE.match(m)]
        if bad:
            problems.append("%s:%d: bad move text %s" % (path, num, bad[0]))
            continue
        if not MIN_PLIES <= len(moves) <= MAX_PLIES:
            problems.append("%s:%d: %d plies (want %d-%d)"
                            % (path, num, len(moves), MIN_PLIES, MAX_PLIES))
        book.append(tuple(moves))
    return book


def check_legal(pool, book, label, problems):
    """Check each move against the legal move list of the position before."""
    prefixes = sorted({line[:i] for line in set(book)
                       for i in range(len(line))})
    legal = dict(zip(prefixes, pool.legal([list(p) for p in prefixes])))
    reported = set()
    for line in sorted(set(book)):
        for i, move in enumerate(line):
            if move not in legal[line[:i]]:
                if line[:i + 1] not in reported:
                    reported.add(line[:i + 1])
                    problems.append("%s: illegal move %s after '%s'"
                                    % (label, move, " ".join(line[:i])))
                break
    return len(prefixes)


def keldra_check(pool, binary, book, label, problems):
    """Play every line into Keldra's console and watch for rejections."""
    def run(_eng, line):
        script = "setfen %s\n%s\nquit\n" % (START_FEN, "\n".join(line))
        try:
            out = subprocess.run([binary], input=script, capture_output=True,
                                 text=True, timeout=120).stdout
        except (OSError, subprocess.TimeoutExpired) as exc:
            return "%s: keldra failed: %s" % (label, exc)
        # The prompt comes before each command is read, so piece 1 is the
        # answer to setfen and piece 2 + i the answer to move i.
        parts = out.split(KELDRA_PROMPT)
        for i, move in enumerate(line):
            if i + 2 >= len(parts):
                return "%s: keldra stopped before %s in '%s'" % (
                    label, move, " ".join(line))
            if "Illegal move" in parts[i + 2]:
                return "%s: keldra rejects %s after '%s'" % (
                    label, move, " ".join(line[:i]))
        return None
    lines = sorted(set(book))
    for res in pool.executor.map(lambda line: run(None, line), lines):
        if res:
            problems.append(res)
    return len(lines)


def spread(book, prefix_len):
    """Counts of the move after each prefix of the given length."""
    table = collections.OrderedDict()
    for line in book:
        if len(line) > prefix_len:
            key = line[:prefix_len]
            table.setdefault(key, collections.Counter())[line[prefix_len]] += 1
    return table


def fmt_counter(counter):
    return ", ".join("%s %d" % (m, c) for m, c in
                     sorted(counter.items(), key=lambda mc: (-mc[1], mc[0])))


def summary(name, book, is_black, log):
    lengths = [len(line) for line in book]
    log("%s:" % name)
    log("  lines %d, distinct %d, plies %d-%d"
        % (len(book), len(set(book)), min(lengths), max(lengths)))
    first = spread(book, 0)[()]
    log("  first moves (%d): %s" % (len(first), fmt_counter(first)))
    if is_black:
        replies = spread(book, 1)
        for key in sorted(replies, key=lambda k: (-first[k[0]], k)):
            log("  after %s: %s" % (key[0], fmt_counter(replies[key])))
    else:
        seconds = spread(book, 2)
        main = first.most_common(1)[0][0]
        for key in sorted(seconds, key=lambda k: (-sum(seconds[k].values()),
                                                   k)):
            if key[0] == main:
                log("  %s %s -> %s" % (key[0], key[1],
                                       fmt_counter(seconds[key])))


def print_settings(depth, workers, engine, log):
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


def main():
    ap = argparse.ArgumentParser(
        description="Build or check Keldra's opening books with "
                    "Fairy-Stockfish.")
    ap.add_argument("--depth", type=int, default=DEFAULT_DEPTH,
                    help="fixed search depth (default %(default)s)")
    ap.add_argument("--out", type=Path, default=REPO / "books",
                    help="output directory (default: books/ of the repo)")
    ap.add_argument("--workers", type=int,
                    default=max(1, min(10, (os.cpu_count() or 2) - 2)),
                    help="engine processes run in parallel "
                         "(default %(default)s; does not change the result)")
    ap.add_argument("--engine", default=find_engine(),
                    help="Fairy-Stockfish binary (default %(default)s)")
    ap.add_argument("--check", nargs="+", metavar="FILE",
                    help="only validate these book files")
    ap.add_argument("--keldra", nargs="?", const=REPO / "build" / "keldra",
                    metavar="BINARY",
                    help="with --check, also play every line into Keldra's "
                         "console (default binary: build/keldra)")
    args = ap.parse_args()

    def log(text):
        print(text, flush=True)

    if not args.engine:
        sys.exit("make-books: Fairy-Stockfish not found (use --engine)")
    if args.depth < 1 or args.workers < 1:
        sys.exit("make-books: depth and workers must be positive")

    start = time.time()
    pool = Pool(args.engine, args.workers)
    problems = []
    try:
        if args.check:
            books = []
            for path in args.check:
                book = read_book(path, problems)
                if book:
                    n = check_legal(pool, book, path, problems)
                    log("%s: %d positions checked with go perft 1"
                        % (path, n))
                    if args.keldra:
                        n = keldra_check(pool, str(args.keldra), book, path,
                                         problems)
                        log("%s: %d lines played into %s"
                            % (path, n, args.keldra))
                    books.append((path, book))
            for path, book in books:
                summary(path, book, "black" in os.path.basename(path), log)
        else:
            print_settings(args.depth, args.workers, args.engine, log)
            args.out.mkdir(parents=True, exist_ok=True)
            results = []
            for colour, name in ((0, WHITE_BOOK), (1, BLACK_BOOK)):
                book = build_book(pool, args.depth, colour, log)
                n = check_legal(pool, book, name, problems)
                log("  %s: every move of %d distinct lines legal "
                    "(%d positions checked)"
                    % (name, len(set(book)), n) if not problems else
                    "  %s: legality problems found" % name)
                results.append((name, book, colour == 1))
            if not problems:
                for name, book, _ in results:
                    write_book(args.out / name, book)
                    log("wrote %s" % (args.out / name))
            for name, book, is_black in results:
                summary(name, book, is_black, log)
            log("%d searches" % pool.searches)
    finally:
        pool.close()
    log("time %.1f s" % (time.time() - start))
    for p in problems[:50]:
        print("problem: " + p, file=sys.stderr)
    if problems:
        print("%d problem(s)" % len(problems), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
