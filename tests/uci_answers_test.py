#!/usr/bin/env python3
"""UCI requests that must each be answered, however they come, each session from a fresh process:

- every kind of "go" with a limit ends by itself with one best move; only "infinite", "ponder" and
  a bare "go" wait for "stop";
- the end of input, or "quit", during a search still brings that search's best move, and every
  "go" of a script gets exactly one;
- half a line sent during a search does not hold the search up, and is served once it is whole;
- each book is read once, into memory, and one larger than the limit is refused with "info string";
- the hash tables are in memory before the first search, which then takes almost no page faults;
- lines sent during a search are kept in order (blank ones ignored), up to a bound that is reported;
- a "position" refused for a full game record makes the next "go" answer "bestmove 0000";
- "OwnBook" takes true or false only, a mated side is reported at depth 0, and an "info string"
  echoes only printable UTF-8.

    python3 tests/uci_answers_test.py --engine build/keldra [--sanitized]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
from checks import run_checks  # noqa: E402
from keldra_tools.peers import KELDRA  # noqa: E402
from keldra_tools.process import EmptyFolder, EngineFault, LineProcess, exit_on_sigterm  # noqa: E402
from keldra_tools.uci_client import UciClient  # noqa: E402

ANSWER_TIMEOUT = 30.0  # seconds; only there to catch an answer that never comes
MOVE = re.compile(r"^bestmove [a-j][1-8][a-j][1-8][nbracq]?$")
BOOK_LIMIT_BYTES = 8 << 20
QUEUE_BOUND = 1024
RECORD_PLIES = 2047  # the game record holds this many moves
CYCLE = ["g1h3", "g8h6", "h3g1", "h6g8"]
MATED = "7r2/10/10/10/10/1k8/10/K6r2 w - - 0 1"
STALEMATE = "k9/10/1Q8/10/10/10/10/9K b - - 0 1"


def check(condition, message, failures):
    """Counts a failed condition with its message."""
    if not condition:
        failures.append(message)


def start(path, cwd=None):
    """Keldra in UCI mode after its handshake, in `cwd` or a fresh empty folder."""
    return UciClient(path, "Keldra", cwd=cwd or EmptyFolder("keldra-answers-"))


def lines_until_best_move(engine, timeout=ANSWER_TIMEOUT):
    """The output lines up to and including the next best move."""
    return engine.process.lines_until(lambda l: l.startswith("bestmove"), time.monotonic() + timeout)


def deepest(lines):
    """The greatest depth of the info lines."""
    depths = [int(m.group(1)) for m in (re.match(r"^info depth (\d+)", l) for l in lines) if m]
    return max(depths, default=0)


# Each "go" with a limit must end by itself; the depth it may reach at most, if any.
LIMITED_GOES = [
    ("startpos", "go wtime -1 btime -1", 1),
    ("startpos", "go wtime -1 btime 5000", 1),
    ("startpos", "go wtime -2 btime -2", 1),
    ("startpos moves e2e4", "go wtime 1000 winc 100", 1),  # black to move, only white's clock
    ("startpos", "go winc 100 binc 100 movestogo 10", None),
    ("startpos", "go movestogo 10", 1),
    ("startpos", "go depth 0", 1),
    ("startpos", "go depth -1", 1),
    ("startpos", "go nodes 0", None),
    ("startpos", "go nodes -1", None),
    ("startpos", "go movetime -5", None),
    ("startpos", "go mate 3", 5),
    ("startpos", "go WTIME 1000 BTIME 1000", None),
    ("startpos", "go Depth 2", 2),
    ("startpos", "go wtime", 1),  # a clock word without its number: no time at all
]


def every_go_answers(path, failures):
    engine = start(path)
    for position, go, max_depth in LIMITED_GOES:
        engine.send("position " + position)
        engine.send(go)
        try:
            lines = lines_until_best_move(engine)
        except EngineFault:
            failures.append(f"{position}, {go!r}: no best move without stop")
            engine.close()
            engine = start(path)
            continue
        check(MOVE.match(lines[-1]) is not None, f"{go!r} answered {lines[-1]!r}", failures)
        if max_depth is not None:
            check(deepest(lines) <= max_depth, f"{go!r} searched to depth {deepest(lines)}", failures)
    # Only these wait for "stop": nothing comes before it.
    for go in ("go infinite", "go ponder wtime 1000 btime 1000", "go", "go searchmoves e2e4"):
        engine.send("position startpos")
        engine.send(go)
        engine.sync()
        engine.send("stop")
        lines = lines_until_best_move(engine)
        check(MOVE.match(lines[-1]) is not None, f"{go!r} then stop answered {lines[-1]!r}", failures)
    engine.close()


def run_script(path, script):
    """Runs the engine on a whole script as its standard input: (exit status, output lines)."""
    with tempfile.TemporaryDirectory(prefix="keldra-answers-") as cwd:
        done = subprocess.run([path], input=script.encode(), cwd=cwd, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=ANSWER_TIMEOUT * 4)
    return done.returncode, done.stdout.decode(errors="replace").splitlines()


# Scripts ending during a search, or quitting in one, and the best moves they must bring.
SCRIPTS = [
    ("uci\nposition startpos moves e2e4\ngo depth 6\n", 1),
    ("uci\nposition startpos\ngo depth 6\nquit\n", 1),
    ("uci\nposition startpos\ngo infinite\n", 1),
    ("uci\nposition startpos\ngo movetime 100000\ngo depth 9\nposition startpos moves e2e4\ngo depth 9\n", 3),
    ("uci\nposition startpos\ngo depth 12\nisready\ngo infinite\nquit\ngo depth 3\n", 2),
    ("uci\nposition startpos\ngo depth 6", 1),  # the last line has no line end
]


def end_of_input_answers(path, failures):
    for script, answers in SCRIPTS:
        status, lines = run_script(path, script)
        moves = [l for l in lines if l.startswith("bestmove")]
        check(status == 0, f"{script!r}: exit status {status}", failures)
        check(len(moves) == answers and all(MOVE.match(m) for m in moves),
              f"{script!r}: {moves} instead of {answers} best moves", failures)


def partial_line_does_not_block(path, failures):
    engine = start(path)
    engine.send("go infinite")
    lines = engine.process.lines_until(lambda l: l.startswith("info depth 3"), time.monotonic() + ANSWER_TIMEOUT)
    # Half a line: the search must go on while it is held open.
    engine.process.proc.stdin.write(b"isre")
    engine.process.proc.stdin.flush()
    reached = deepest(lines)
    try:
        engine.process.lines_until(lambda l: l.startswith(f"info depth {reached + 2}"),
                                   time.monotonic() + ANSWER_TIMEOUT)
    except EngineFault:
        failures.append(f"no iteration beyond depth {reached} ended while half a line was held open")
    engine.send("ady")
    waited = engine.process.lines_until(lambda l: l in ("readyok", "bestmove"), time.monotonic() + ANSWER_TIMEOUT)
    check(waited[-1] == "readyok", "the line finished later was not served during the search", failures)
    engine.send("stop")
    check(MOVE.match(lines_until_best_move(engine)[-1]) is not None, "no best move after stop", failures)
    engine.close()


def write(folder, name, text):
    with open(os.path.join(folder, name), "w") as f:
        f.write(text)


def book_move(engine, moves):
    """The best move of a timed "go" after the start position and `moves`."""
    engine.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
    engine.send("go wtime 2000 btime 2000")
    return lines_until_best_move(engine)[-1].split()[1]


def books_read_once(path, failures):
    folder = tempfile.mkdtemp(prefix="keldra-books-")
    try:
        write(folder, "book_ambrel_white.txt", "b1c3 b8c6 c3b1 \n")
        write(folder, "book_ambrel_black.txt", "b1c3 b8c6 \n")
        engine = start(path, cwd=folder)  # its handshake ends with "isready": the books are read then
        # Other lines from here on: a book read again would follow them.
        write(folder, "book_ambrel_white.txt", "g1h3 \nb1c3 b8c6 c3d5 \n")
        write(folder, "book_ambrel_black.txt", "b1c3 a7a6 \n")
        for moves, expected in (([], "b1c3"), (["b1c3"], "b8c6"), (["b1c3", "b8c6"], "c3b1")):
            played = book_move(engine, moves)
            check(played == expected, f"after {moves} the book gave {played}, not {expected} as read first", failures)
        engine.close()
        # A book beyond the limit is refused once, with a reason; the game goes on by search.
        with open(os.path.join(folder, "book_ambrel_white.txt"), "wb") as f:
            f.truncate(BOOK_LIMIT_BYTES + 1)
        engine = LineProcess([path], "Keldra", cwd=folder)
        told = []
        for line in ("uci", "isready", "position startpos", "go wtime 2000 btime 2000", "isready"):
            engine.send(line)
            if line.startswith(("isready", "go")):
                told += engine.lines_until(lambda l: l.startswith(("readyok", "bestmove")),
                                           time.monotonic() + ANSWER_TIMEOUT)
        refusals = [l for l in told if l.startswith("info string") and "book_ambrel_white.txt" in l]
        check(len(refusals) == 1, f"the large book was refused with {refusals}", failures)
        check(any(MOVE.match(l) for l in told), "no move with the large book refused", failures)
        engine.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def process_status(pid):
    """(minor page faults, resident kilobytes) of a process."""
    stat = open(f"/proc/{pid}/stat").read()
    minor_faults = int(stat[stat.rindex(")") + 2:].split()[7])
    rss = next(int(l.split()[1]) for l in open(f"/proc/{pid}/status") if l.startswith("VmRSS:"))
    return minor_faults, rss


TABLE_KILOBYTES = (128 + 16) * 1024
FIRST_SEARCH_FAULTS_MAX = 50  # a search that maps fresh table pages takes hundreds to tens of thousands


def tables_ready_before_the_clock(path, failures, sanitized):
    engine = start(path)
    pid = engine.process.proc.pid
    before, rss = process_status(pid)
    check(rss >= TABLE_KILOBYTES, f"only {rss} kB resident after isready: the tables are not in memory", failures)
    engine.send("go depth 7")
    lines_until_best_move(engine)
    after, _ = process_status(pid)
    # The sanitizers' shadow memory is mapped as the search first reaches it, so there only the
    # resident size tells.
    if not sanitized:
        check(after - before <= FIRST_SEARCH_FAULTS_MAX, f"the first search took {after - before} page faults",
              failures)
    engine.close()


def black_moves(best_move_line):
    """Whether a best move starts from black's side of the board (in these positions only black can)."""
    return MOVE.match(best_move_line) is not None and best_move_line.split()[1][1] in "678"


def lines_during_search_kept(path, failures):
    engine = start(path)
    engine.send("go infinite")
    engine.process.lines_until(lambda l: l.startswith("info depth 2"), time.monotonic() + ANSWER_TIMEOUT)
    blanks = ["", "   ", "\t", " "] * 3
    for line in blanks + ["position startpos moves e2e4 e7e5", "setoption name Move Overhead value 0",
                          "position startpos moves e2e4"]:
        engine.send(line)
    engine.send("stop")
    lines_until_best_move(engine)
    engine.send("go depth 2")
    best = lines_until_best_move(engine)[-1]
    check(black_moves(best), f"the position sent during the search was lost: {best}", failures)
    # Beyond the bound each line is refused aloud; the ones kept all run.
    engine.send("go infinite")
    engine.process.lines_until(lambda l: l.startswith("info depth 2"), time.monotonic() + ANSWER_TIMEOUT)
    extra = 6
    for _ in range(QUEUE_BOUND + extra):
        engine.send("position startpos moves e2e4")
    engine.send("stop")
    lines = lines_until_best_move(engine)
    dropped = [l for l in lines if l.startswith("info string") and "dropped" in l]
    check(len(dropped) == extra, f"{len(dropped)} lines reported dropped instead of {extra}", failures)
    engine.send("go depth 1")
    best = lines_until_best_move(engine)[-1]
    check(black_moves(best), f"after the kept positions black should move: {best}", failures)
    engine.close()


def full_record_answers_nothing(path, failures):
    engine = start(path)
    cycle = CYCLE * (RECORD_PLIES // len(CYCLE) + 2)
    engine.send("position startpos moves " + " ".join(cycle[:RECORD_PLIES + 1]))
    engine.send("go depth 2")
    lines = lines_until_best_move(engine)
    check(any(l.startswith("info string") for l in lines), f"the refused position was not reported: {lines}",
          failures)
    check(lines[-1] == "bestmove 0000", f"a go for the stale position answered {lines[-1]}", failures)
    # An illegal move refuses the position too, but the last good one may still be played.
    engine.send("position startpos moves e2e4")
    engine.send("position startpos moves e2e4 e2e4")
    engine.send("go depth 2")
    check(MOVE.match(lines_until_best_move(engine)[-1]) is not None, "no move for the last good position", failures)
    engine.close()


def smaller_mends(path, failures):
    folder = tempfile.mkdtemp(prefix="keldra-books-")
    try:
        write(folder, "book_ambrel_white.txt", "a2a3 \n")
        engine = UciClient(path, "Keldra", cwd=folder)
        for value, refused, expected in (("1", True, "a2a3"), ("FALSE", False, None), ("TRUE", False, "a2a3"),
                                         ("yes", True, "a2a3")):
            engine.set_option("OwnBook", value)
            engine.send("isready")
            told = engine.process.lines_until(lambda l: l == "readyok", time.monotonic() + ANSWER_TIMEOUT)
            said = any(l.startswith("info string") and "OwnBook" in l for l in told)
            check(said == refused, f"OwnBook value {value}: {told}", failures)
            played = book_move(engine, [])
            check((played == expected) if expected else (played != "a2a3"),
                  f"after OwnBook value {value} the first move was {played}", failures)
        engine.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    engine = start(path)
    for fen, report in ((MATED, "info depth 0 score mate 0"), (STALEMATE, "info depth 0 score cp 0")):
        engine.send("position fen " + fen)
        engine.send("go depth 3")
        lines = lines_until_best_move(engine)
        check(lines == [report, "bestmove 0000"], f"{fen}: {lines}", failures)
    # Bytes that are no UTF-8 come back as '?'.
    engine.process.proc.stdin.write(b"position startpos moves e2e4 e7\xffe5\xc3\n")
    engine.process.proc.stdin.flush()
    engine.send("isready")
    raw = engine.process.lines_until(lambda l: l == "readyok", time.monotonic() + ANSWER_TIMEOUT)
    check("info string illegal move: e7?e5?" in raw, f"the illegal move was echoed as {raw}", failures)
    engine.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=KELDRA, help="Keldra binary")
    parser.add_argument("--sanitized", action="store_true", help="the engine is built with the sanitizers")
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    exit_on_sigterm()
    sessions = [every_go_answers, end_of_input_answers, partial_line_does_not_block, books_read_once,
                lambda p, f: tables_ready_before_the_clock(p, f, args.sanitized), lines_during_search_kept,
                full_record_answers_nothing, smaller_mends]
    names = ["every_go_answers", "end_of_input_answers", "partial_line_does_not_block", "books_read_once",
             "tables_ready_before_the_clock", "lines_during_search_kept", "full_record_answers_nothing",
             "smaller_mends"]
    return run_checks([(name, lambda failures, s=session: s(args.engine, failures))
                       for name, session in zip(names, sessions)], (EngineFault, subprocess.TimeoutExpired))


if __name__ == "__main__":
    sys.exit(main())
