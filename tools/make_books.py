#!/usr/bin/env python3
"""Build Keldra's opening books from Fairy-Stockfish analysis.

Usage:
    tools/make_books.py [--depth D] [--out DIR] [--workers N] [--engine PATH]
    tools/make_books.py --check FILE... [--keldra [BINARY]]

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

How the books are made, and with which settings: see keldra_tools/book_tree.py.
"""

import argparse
import os
import sys
import time
from pathlib import Path

from keldra_tools.book_check import check_legal, keldra_check, read_book, summary
from keldra_tools.book_tree import (BLACK_BOOK, DEFAULT_DEPTH, WHITE_BOOK, BookPool, build_book,
                                    print_settings, write_book)
from keldra_tools.peers import BOOK_DIR, KELDRA, have, peer_path


def main():
    """Builds or checks the books."""
    ap = argparse.ArgumentParser(
        description="Build or check Keldra's opening books with "
                    "Fairy-Stockfish.")
    ap.add_argument("--depth", type=int, default=DEFAULT_DEPTH,
                    help="fixed search depth (default %(default)s)")
    ap.add_argument("--out", type=Path, default=Path(BOOK_DIR),
                    help="output directory (default: books/ of the repo)")
    ap.add_argument("--workers", type=int,
                    default=max(1, min(10, (os.cpu_count() or 2) - 2)),
                    help="engine processes run in parallel "
                         "(default %(default)s; does not change the result)")
    ap.add_argument("--engine", default=peer_path("fairy-stockfish"),
                    help="Fairy-Stockfish binary (default %(default)s)")
    ap.add_argument("--check", nargs="+", metavar="FILE",
                    help="only validate these book files")
    ap.add_argument("--keldra", nargs="?", const=KELDRA,
                    metavar="BINARY",
                    help="with --check, also play every line into Keldra's "
                         "console (default binary: build/keldra)")
    args = ap.parse_args()

    def log(text):
        """Prints a line at once."""
        print(text, flush=True)

    if not have(args.engine):
        sys.exit("make-books: Fairy-Stockfish not found (use --engine)")
    if args.depth < 1 or args.workers < 1:
        sys.exit("make-books: depth and workers must be positive")

    start = time.time()
    pool = BookPool(args.engine, args.workers)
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
                        n = keldra_check(str(args.keldra), args.workers, book,
                                         path, problems)
                        log("%s: %d lines played into %s"
                            % (path, n, args.keldra))
                    books.append((path, book))
            for path, book in books:
                summary(path, book, "black" in os.path.basename(path), log)
        else:
            print_settings(args.depth, args.workers, args.engine, log)
            args.out.mkdir(parents=True, exist_ok=True)
            results = []
            for color, name in ((0, WHITE_BOOK), (1, BLACK_BOOK)):
                book = build_book(pool, args.depth, color, log)
                n = check_legal(pool, book, name, problems)
                log("  %s: every move of %d distinct lines legal "
                    "(%d positions checked)"
                    % (name, len(set(book)), n) if not problems else
                    "  %s: legality problems found" % name)
                results.append((name, book, color == 1))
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
