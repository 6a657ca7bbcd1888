"""Checks of opening book files: their format, the legality of every move (by Fairy-Stockfish and
by Keldra's own console), and a summary of what they hold."""

import collections
import re
from pathlib import Path

from .console_client import ConsoleClient
from .fen import START_FEN
from .pool import Pool
from .process import EngineFault
from .book_tree import MAX_PLIES, MIN_PLIES

MOVE_RE = re.compile(r"[a-j][1-8][a-j][1-8][nbrqac]?\Z")
KELDRA_LINE_TIMEOUT = 120.0  # seconds for each move of a line typed into Keldra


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


def keldra_check(binary, workers, book, label, problems):
    """Play every line into Keldra's console and watch for rejections."""
    def run(keldra, line):
        """Types one line into the worker's console; the problem found, or None."""
        try:
            keldra.setfen(START_FEN)
            for i, move in enumerate(line):
                if "Illegal move" in keldra.command(move, KELDRA_LINE_TIMEOUT):
                    return "%s: keldra rejects %s after '%s'" % (label, move, " ".join(line[:i]))
        except EngineFault as exc:
            return "%s: keldra failed in '%s': %s" % (label, " ".join(line), exc)
        return None
    lines = sorted(set(book))
    pool = Pool(lambda: ConsoleClient(binary), workers)
    try:
        problems.extend(res for res in pool.map(run, lines) if res)
    finally:
        pool.close()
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
    """Move counts as text, the most frequent first."""
    return ", ".join("%s %d" % (m, c) for m, c in
                     sorted(counter.items(), key=lambda mc: (-mc[1], mc[0])))


def summary(name, book, is_black, log):
    """Logs a book's size, plies and first moves, and how the main lines go on."""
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
