#!/usr/bin/env python3
"""Soak: many fast-clock games of Keldra against Fairy-Max over xboard, counting every failure.

Usage:
    tests/soak/soak.py [--games N] [--jobs N] [--keldra-time CS] [--fairy-time CS] [--increment CS]
                       [--ply-cap N] [--move-timeout S] [--sigint always|once|never]
                       [--books [DIR] | --no-books] [--engine PATH] [--log-dir DIR] [--verbose]

Each game starts a fresh Keldra (in xboard mode) and a fresh Fairy-Max; colors
alternate, game 1 has Keldra as white, and --jobs games run side by side.  The
script plays the interface: it keeps a wall clock for each side (the time from
sending the opponent's move, or "go", to the arrival of the "move" line is taken
off, the increment is added after each move) and sends "time"/"otim" before each
move, like a GUI; it sends SIGINT before passing on an opponent's move as xboard
does.  Fairy-Stockfish checks every move and decides when a game is over (mate,
stalemate, fifty moves, threefold repetition, insufficient material); a game
still running at the ply cap is a draw, and a side whose clock runs out before
its move arrives loses on time.  After the game both engines are told the
result and "quit", and must exit with status 0 within a few seconds.

Faults counted for each engine: crashes (the process died, a non-zero exit
status, or a sanitizer report on its standard error), illegal moves, hangs (no
move within --move-timeout seconds, or still running after "quit"), losses on
time, and protocol errors (a reply the protocol does not allow, or a wrong
result line).  A fault other than a time loss ends the game unscored.  The
exit status is 1 when Keldra had any fault; Fairy-Max's faults are only shown.
The moves and the full exchange of every faulty game are written to a log
folder whose path is printed.
"""

import argparse
import os
import queue
import shutil
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path += [os.path.join(ROOT, "tools"), os.path.join(ROOT, "tests")]  # the tools' package, the game loop
from keldra_tools.peers import BOOK_DIR, KELDRA, have, install_hint, peer_path  # noqa: E402
from keldra_tools.process import exit_on_sigterm  # noqa: E402
from soak_games import Record, Soak  # noqa: E402
from soak_report import append_pgn, game_line, summary, write_log  # noqa: E402


def main():
    """Plays the soak; exit status 1 when Keldra had a fault or a game could not be driven."""
    parser = argparse.ArgumentParser(
        description=__doc__.splitlines()[0],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="\n".join(__doc__.splitlines()[7:]))
    parser.add_argument("--games", type=int, default=100, help="games to play (default 100)")
    parser.add_argument("--jobs", type=int, default=4, help="games played at once (default 4)")
    parser.add_argument("--keldra-time", type=int, default=300, metavar="CS",
                        help="Keldra's time for the game in centiseconds (default 300 = 3 s)")
    parser.add_argument("--fairy-time", type=int, default=None, metavar="CS",
                        help="Fairy-Max's time for the game (default: as Keldra's)")
    parser.add_argument("--increment", type=int, default=5, metavar="CS",
                        help="centiseconds added to a side's clock after each of its moves "
                             "(default 5)")
    parser.add_argument("--ply-cap", type=int, default=300,
                        help="a game still running after this many plies is a draw (default 300)")
    parser.add_argument("--move-timeout", type=float, default=30.0, metavar="S",
                        help="seconds an engine may take for one move before it counts as hung "
                             "(default 30)")
    parser.add_argument("--sigint", choices=("always", "once", "never"), default="always",
                        help="send SIGINT to Keldra before each opponent move, as xboard does "
                             "(default always)")
    books = parser.add_mutually_exclusive_group()
    books.add_argument("--books", metavar="DIR", nargs="?", const=BOOK_DIR,
                       default=BOOK_DIR,
                       help=f"run Keldra in DIR so it plays from its opening books "
                            f"(default {BOOK_DIR})")
    books.add_argument("--no-books", dest="books", action="store_const", const=None,
                       help="run Keldra in an empty folder, without a book")
    parser.add_argument("--engine", default=KELDRA, help=f"Keldra binary (default {KELDRA})")
    parser.add_argument("--log-dir", metavar="DIR",
                        help="where the logs of faulty games and games.pgn go "
                             "(default: a new temporary folder, removed when nothing failed)")
    parser.add_argument("--verbose", action="store_true", help="print every line exchanged")
    args = parser.parse_args()
    if args.fairy_time is None:
        args.fairy_time = args.keldra_time
    if args.games < 1 or args.jobs < 1:
        parser.error("--games and --jobs must be at least 1")
    if min(args.keldra_time, args.fairy_time) < 1 or args.increment < 0:
        parser.error("the times must be positive and the increment not negative")
    if not os.access(args.engine, os.X_OK):
        parser.error(f"{args.engine} is not an executable (make build)")
    for peer in ("fairymax", "fairy-stockfish"):
        if not have(peer_path(peer)):
            parser.error(f"{peer_path(peer)} is missing ({install_hint(['fairymax', 'fairy-stockfish'])})")
    if args.books is not None:
        args.books = os.path.abspath(args.books)

    exit_on_sigterm()
    made_log_dir = args.log_dir is None
    log_dir = args.log_dir or tempfile.mkdtemp(prefix="keldra-soak-")
    os.makedirs(log_dir, exist_ok=True)
    pgn = os.path.join(log_dir, "games.pgn")
    if os.path.exists(pgn):
        os.remove(pgn)

    soak = Soak(args)
    todo = queue.Queue()
    for number in range(1, args.games + 1):
        todo.put(number)
    done = queue.Queue()

    def worker():
        """Plays games from the queue until it is empty."""
        try:
            while True:
                try:
                    number = todo.get_nowait()
                except queue.Empty:
                    return
                try:
                    rec = soak.play(number, keldra_white=number % 2 == 1)
                except Exception as error:  # a bug in this script: report it, go on
                    rec = Record(number, number % 2 == 1)
                    rec.notes.append(f"soak error: {error!r}")
                    rec.reason = "soak error"
                done.put(rec)
        finally:
            soak.drop_judge()

    print(f"Soak: {args.games} games of Keldra ({args.engine}) vs Fairy-Max, {args.jobs} at a "
          f"time; logs in {log_dir}", flush=True)
    started = time.monotonic()
    records = []
    threads = [threading.Thread(target=worker, daemon=True) for _ in range(args.jobs)]
    try:
        for t in threads:
            t.start()
        while len(records) < args.games:
            rec = done.get()
            records.append(rec)
            append_pgn(pgn, rec)
            if rec.faults:
                write_log(log_dir, rec)
            print(game_line(rec), flush=True)
    except (KeyboardInterrupt, SystemExit):
        print(f"\nSoak interrupted after {len(records)} games; stopping the engines", flush=True)
        soak.close_all()
        raise
    seconds = time.monotonic() - started
    records.sort(key=lambda r: r.number)
    text, keldra_faults = summary(records, seconds, args)
    print(text)
    tool_errors = [r for r in records if r.reason == "soak error" or any(
        n.startswith("the judge failed") for n in r.notes)]
    any_fault = any(r.faults for r in records)
    if any_fault or tool_errors:
        print(f"\n  logs of the faulty games and games.pgn: {log_dir}")
    elif made_log_dir:
        shutil.rmtree(log_dir, ignore_errors=True)
    if keldra_faults:
        print(f"\nFAILED: Keldra had {keldra_faults} fault(s)")
        return 1
    if tool_errors:
        print(f"\nFAILED: {len(tool_errors)} game(s) could not be judged or driven")
        return 1
    print("\nKeldra had no fault")
    return 0


if __name__ == "__main__":
    sys.exit(main())
