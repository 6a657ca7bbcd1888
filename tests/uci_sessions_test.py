#!/usr/bin/env python3
"""UCI sessions with the engine as an interface runs them, each from a fresh process.

- the handshake: identity, the options (in the order of the engine's option table), uciok;
- "go depth D" under "Search classic", after a position with moves, searches the very tree "sd D"
  searches at the console: the same nodes, principal variation and move;
- "stop" ends "go infinite" with a best move, "isready" is answered while the engine thinks, and
  "quit" ends a search and the process;
- a bad FEN and an illegal move in "position" are reported with "info string" and leave the last
  good position; a position without legal moves, and a full game record, answer "bestmove 0000".

    python3 tests/uci_sessions_test.py --engine build/keldra
"""

import argparse
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
from checks import run_checks  # noqa: E402
from keldra_tools.console_client import ConsoleClient  # noqa: E402
from keldra_tools.peers import KELDRA  # noqa: E402
from keldra_tools.process import EmptyFolder, EngineFault, LineProcess, exit_on_sigterm  # noqa: E402

REPLY_TIMEOUT = 30.0
EXIT_TIMEOUT = 5.0
HEADER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src", "play",
                      "skill_calibration.h")


def handshake_lines():
    """The handshake, with UCI_Elo from the weakest to the strongest level of the calibration table."""
    with open(HEADER, encoding="utf-8") as f:
        elos = [int(e) for e in re.findall(r"\{-?\d+, (-?\d+)\}", f.read())]
    return [
        "id name Keldra 1.0",
        "id author The Keldra developers",
        "option name UCI_Variant type combo default gothic var gothic var capablanca var embassy var janus var caparandom",
        "option name Hash type spin default 128 min 1 max 65536",
        "option name Threads type spin default 1 min 1 max 256",
        "option name Clear Hash type button",
        "option name MultiPV type spin default 1 min 1 max 64",
        "option name Ponder type check default false",
        "option name OwnBook type check default true",
        "option name Skill Level type spin default 20 min 0 max 20",
        "option name UCI_LimitStrength type check default false",
        f"option name UCI_Elo type spin default {elos[0]} min {elos[0]} max {elos[-1]}",
        "option name UCI_AnalyseMode type check default false",
        "option name Search type combo default full var full var classic",
        "option name Move Overhead type spin default 30 min 0 max 5000",
        "option name Use NNUE type check default true",
        "option name EvalFile type string default <default>",
        "uciok",
    ]


INFO = re.compile(r"^info depth (\d+) score (cp -?\d+|mate -?\d+) time \d+ nodes (\d+) nps \d+ hashfull \d+ pv ?(.*)$")
OPENING = ["e2e4", "e7e5", "i1h3", "b8c6"]
RECORD_PLIES = 2047  # the game record holds this many moves
CYCLE = ["g1h3", "g8h6", "h3g1", "h6g8"]


class Uci:
    """Keldra in UCI mode, read line by line after the handshake."""

    def __init__(self, path):
        self.process = LineProcess([path], "Keldra", cwd=EmptyFolder("keldra-uci-"))
        self.send("uci")
        self.handshake = self.lines_until("uciok")

    def send(self, line):
        self.process.send(line)

    def line(self, timeout=REPLY_TIMEOUT):
        """The next output line."""
        return self.process.read_line(time.monotonic() + timeout)

    def lines_until(self, prefix, timeout=REPLY_TIMEOUT):
        """Output lines up to and including the first that starts with prefix."""
        deadline = time.monotonic() + timeout
        return self.process.lines_until(lambda l: l.startswith(prefix), deadline)

    def search(self, go):
        """(info lines, best move) of one "go"."""
        self.send(go)
        lines = self.lines_until("bestmove")
        return [l for l in lines if l.startswith("info")], lines[-1].split()[1]

    def close(self):
        self.process.close("quit")


def check(condition, message, failures):
    """Counts a failed condition with its message."""
    if not condition:
        failures.append(message)


def handshake(path, failures):
    uci = Uci(path)
    # The console's banner and prompt come first; the protocol lines follow on lines of their own.
    expected = handshake_lines()
    check(uci.handshake[-len(expected):] == expected, f"handshake {uci.handshake[-len(expected):]}", failures)
    uci.send("isready")
    check(uci.line() == "readyok", "isready not answered", failures)
    uci.close()


def depth_equals_console(path, failures):
    """The final iteration of "go depth 5" against the console's "sd 5" from the same position."""
    with ConsoleClient(path, cwd=EmptyFolder("keldra-console-")) as console:
        console.new()
        console.play(OPENING)
        console.command("sd 5")
        table = console.command("on")
    finals = [l.split() for l in table.splitlines() if len(l) > 2 and l[2] == "*"]
    console_nodes, console_pv = int(finals[-1][2]), finals[-1][4:]
    uci = Uci(path)
    uci.send("setoption name Search value classic")
    uci.send("ucinewgame")
    uci.send("position startpos moves " + " ".join(OPENING))
    infos, best = uci.search("go depth 5")
    last = INFO.match(infos[-1])
    check(last is not None and last.group(1) == "5", f"last info line {infos[-1]!r}", failures)
    if last:
        check(int(last.group(3)) == console_nodes, f"go depth 5: {last.group(3)} nodes, sd 5: {console_nodes}",
              failures)
        check(last.group(4).split() == console_pv, f"pv {last.group(4)} against {console_pv}", failures)
    check(best == console_pv[0], f"bestmove {best} against the console's {console_pv[0]}", failures)
    uci.close()


def thinks_until_stopped(uci, position, under_way):
    """Starts "go infinite" on the position; once a line starting with `under_way` has come, "isready"
    must be answered with no best move before it. Returns the best move "stop" then brings."""
    uci.send(position)
    uci.send("go infinite")
    uci.lines_until(under_way)
    uci.send("isready")
    early = [l for l in uci.lines_until("readyok") if l.startswith("bestmove")]
    uci.send("stop")
    return early, uci.lines_until("bestmove")[-1].split()


def stop_isready_quit(path, failures):
    uci = Uci(path)
    early, best = thinks_until_stopped(uci, "position startpos", "info depth 3")
    check(not early, f"{early} before stop in go infinite", failures)
    check(len(best) == 2 and re.fullmatch(r"[a-j]\d[a-j]\d", best[1]) is not None, f"after stop: {best}", failures)
    # A search that finishes by itself still waits for stop in go infinite: a mate in one.
    early, best = thinks_until_stopped(uci, "position fen k9/10/1K8/10/10/10/10/7R2 w - - 0 1", "info depth 1 ")
    check(not early, f"{early} without stop after a mate", failures)
    check(best == ["bestmove", "h1h8"], f"mate in one after stop: {best}", failures)
    # quit in the middle of a search ends the process.
    uci.send("position startpos")
    uci.send("go infinite")
    uci.lines_until("info depth 2")
    uci.send("quit")
    check(uci.process.wait(EXIT_TIMEOUT) == 0, "quit during a search did not end the process", failures)


def refusals_and_ends(path, failures):
    uci = Uci(path)
    good = "position startpos moves " + " ".join(OPENING)
    uci.send(good)
    _, reference = uci.search("go depth 3")
    for bad, reason in (("position fen rnbqckabnr/pppppppppp/10 w KQkq - 0 1", "info string bad FEN"),
                        ("position startpos moves e2e4 e7e5 e4e5", "info string illegal move: e4e5")):
        uci.send(bad)
        uci.send("isready")
        lines = uci.lines_until("readyok")
        check(any(l.startswith(reason) for l in lines), f"{bad!r} answered {lines}", failures)
        _, best = uci.search("go depth 3")
        check(best == reference, f"after {bad!r} the last good position gave {best}, not {reference}", failures)
    # Mated: no legal move.
    uci.send("position fen 7r2/10/10/10/10/1k8/10/K6r2 w - - 0 1")
    _, best = uci.search("go depth 3")
    check(best == "0000", f"mated side answered {best}", failures)
    # A full game record: no move can be recorded; one record less still gets a move.
    cycle = (CYCLE * (RECORD_PLIES // len(CYCLE) + 1))
    uci.send("position startpos moves " + " ".join(cycle[:RECORD_PLIES]))
    infos, best = uci.search("go depth 2")
    check(best == "0000" and "info string the game history is full" in infos, f"full record: {infos} {best}",
          failures)
    uci.send("position startpos moves " + " ".join(cycle[:RECORD_PLIES - 1]))
    _, best = uci.search("go depth 2")
    check(best != "0000", "one record before the end there was no move", failures)
    uci.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=KELDRA, help="Keldra binary")
    args = parser.parse_args()
    exit_on_sigterm()
    sessions = (handshake, depth_equals_console, stop_isready_quit, refusals_and_ends)
    return run_checks([(s.__name__, lambda failures, s=s: s(args.engine, failures)) for s in sessions], EngineFault)


if __name__ == "__main__":
    sys.exit(main())
