#!/usr/bin/env python3
"""The UCI features that players and testers reach for, each session from a fresh process:

- "setoption" refuses a value of the wrong type or out of range, naming the accepted values, and
  keeps the old one; option names match in any letter case;
- "Hash" 1 and 1024 MiB both find the one clearly best move of a table of positions (both
  searches), and a new size is in memory once "isready" is answered;
- "MultiPV 3" gives three distinct root moves at every depth, best first, and "bestmove" is the
  first; under "Search classic" one line, and an "info string" that says so;
- "go mate N" finds a mate in N moves or fewer on a table of mates (judged by Fairy-Stockfish), and
  ends by itself within 2N - 1 plies where there is none that short;
- "searchmoves" restricts the root moves of both searches;
- "Ponder": "bestmove M ponder P"; "go ponder" waits, "ponderhit" goes on with the same search and
  ends it by the clock, "stop" ends a ponder search that missed;
- the book's move is named in "info string", and "UCI_AnalyseMode" plays no book;
- weakened levels play legal moves, play a mate in one, and never a move that allows one;
- "EvalFile" refuses a missing, foreign or short network file in one "info string" naming the reason,
  and "Use NNUE false" evaluates with the hand-made evaluation;
- "d", "eval" and "go perft N" (per move counts as Fairy-Stockfish gives them).

    python3 tests/uci_features_test.py --engine build/keldra
"""

import argparse
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
from checks import run_checks  # noqa: E402
from keldra_tools.peers import KELDRA  # noqa: E402
from keldra_tools.process import EmptyFolder, EngineFault, exit_on_sigterm  # noqa: E402
from keldra_tools.uci_client import FairyStockfish, UciClient, parse_pv_line  # noqa: E402

ANSWER_TIMEOUT = 60.0
MIB = 1024
SEARCHES = ("full", "classic")
MIDDLE_GAME = "r1bqckabnr/pp1p1ppppp/2n2n4/2p1p5/4P5/2NP1N4/PPP2PPPPP/R1BQCKAB1R w KQkq - 0 1"
HEADER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src", "play",
                      "skill_calibration.h")


def check(condition, message, failures):
    """Counts a failed condition with its message."""
    if not condition:
        failures.append(message)


# Options every session's engine starts with besides its own: the sessions run once as they are and
# once more on several threads.
SESSION_OPTIONS = []
TEAM_THREADS = 3


def start(path, options=(), cwd=None):
    """Keldra in UCI mode after its handshake, SESSION_OPTIONS and the options."""
    return UciClient(path, "Keldra", cwd=cwd or EmptyFolder("keldra-features-"),
                     options=SESSION_OPTIONS + list(options))


def until(engine, prefix, timeout=ANSWER_TIMEOUT):
    """The output lines up to and including the first that starts with prefix."""
    return engine.process.lines_until(lambda l: l.startswith(prefix), time.monotonic() + timeout)


def told(engine, lines):
    """The "info string" lines that answer the lines sent, up to readyok."""
    for line in lines:
        engine.send(line)
    engine.send("isready")
    return [l for l in until(engine, "readyok") if l.startswith("info string")]


def search(engine, position, go):
    """(info lines, words of the bestmove line) of one "go" from a position."""
    engine.send("position " + position)
    engine.send(go)
    lines = until(engine, "bestmove")
    return [l for l in lines if l.startswith("info")], lines[-1].split()


def elo_range():
    """The weakest and strongest Elo of the calibration table."""
    with open(HEADER, encoding="utf-8") as f:
        elos = [int(e) for e in re.findall(r"\{-?\d+, (-?\d+)\}", f.read())]
    return elos[0], elos[-1]


# Option, bad value, the reply it must get.
REFUSALS = [
    ("Hash", "0", "Hash takes a number from 1 to 65536, not 0; it stays 128"),
    ("Hash", "lots", "Hash takes a number from 1 to 65536, not lots; it stays 128"),
    ("MultiPV", "65", "MultiPV takes a number from 1 to 64, not 65; it stays 1"),
    ("Skill Level", "-1", "Skill Level takes a number from 0 to 20, not -1; it stays 20"),
    ("Ponder", "1", "Ponder takes true or false, not 1; it stays false"),
    ("Search", "fast", "Search takes full or classic, not fast; it stays full"),
    ("UCI_Variant", "chess", "UCI_Variant takes gothic, capablanca, embassy, janus or caparandom, not chess; it stays gothic"),
    ("Move Overhead", "5001", "Move Overhead takes a number from 0 to 5000, not 5001; it stays 30"),
    ("UCI_AnalyseMode", "", "UCI_AnalyseMode takes true or false, not nothing; it stays false"),
    ("Threads", "0", "Threads takes a number from 1 to 256, not 0; it stays 1"),
    ("Threads", "257", "Threads takes a number from 1 to 256, not 257; it stays 1"),
    ("Thread", "1", "no such option: Thread"),
]


def setoption_refusals(path, failures):
    engine = start(path)
    weakest, strongest = elo_range()
    cases = REFUSALS + [("UCI_Elo", str(strongest + 1), f"UCI_Elo takes a number from {weakest} to {strongest}, "
                                                         f"not {strongest + 1}; it stays {weakest}")]
    for option, value, reply in cases:
        answer = told(engine, [f"setoption name {option} value {value}".rstrip()])
        check(answer == ["info string " + reply], f"{option} {value!r}: {answer}", failures)
    # The refused MultiPV kept one line; the name in another letter case is taken.
    infos, _ = search(engine, "startpos", "go depth 3")
    check({parse_pv_line(l.split())[0] for l in infos if parse_pv_line(l.split())} == {1},
          "the refused MultiPV changed the lines", failures)
    check(told(engine, ["setoption name multipv value 2"]) == [], "multipv in lower case refused", failures)
    infos, _ = search(engine, "startpos", "go depth 3")
    check({parse_pv_line(l.split())[0] for l in infos if parse_pv_line(l.split())} == {1, 2},
          "setoption name multipv did not set MultiPV", failures)
    # A table beyond half of the machine's memory keeps the one there is.
    physical = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES")
    if 65536 * MIB * MIB > physical // 2:
        answer = told(engine, ["setoption name Hash value 65536"])
        check(len(answer) == 1 and "more than half" in answer[0] and "stays at 128 MiB" in answer[0],
              f"Hash 65536 on {physical >> 20} MiB: {answer}", failures)
    engine.close()


def resident_mib(engine):
    """The engine's resident memory in MiB."""
    with open(f"/proc/{engine.process.proc.pid}/status") as f:
        return next(int(l.split()[1]) for l in f if l.startswith("VmRSS:")) // MIB


# Positions with one clearly best move: a mate, or a piece won; side to move white.
BEST_MOVES = [
    ("k9/10/1K8/10/10/10/10/7R2 w - - 0 1", "h1h8"),  # mate in one
    ("3r2k3/5ppp2/10/10/10/10/10/2Q3K3 w - - 0 1", "c1j8"),  # mate in one on the long diagonal
    ("4k5/10/10/4q5/10/10/4R5/4K5 w - - 0 1", "e2e5"),  # the queen hangs
    ("6k3/10/10/10/10/2n7/10/2R3K3 w - - 0 1", "c1c3"),  # a knight hangs
]


def hash_sizes_find_the_best_move(path, failures):
    for mib in (1, 1024):
        for kind in SEARCHES:
            engine = start(path, [("Hash", mib), ("Search", kind)])
            rss = resident_mib(engine)
            # The table is made and touched at isready: its pages are in memory.
            check(rss >= mib or mib < 128, f"Hash {mib}: only {rss} MiB resident after isready", failures)
            check(mib > 1 or rss < 128, f"Hash 1: still {rss} MiB resident after isready", failures)
            for fen, best in BEST_MOVES:
                _, answer = search(engine, "fen " + fen, "go depth 6")
                check(answer[1] == best, f"Hash {mib}, Search {kind}, {fen}: {answer} instead of {best}", failures)
            engine.close()


def multipv_lines(path, failures):
    engine = start(path, [("MultiPV", 3)])
    infos, answer = search(engine, "fen " + MIDDLE_GAME, "go depth 7")
    by_depth = {}
    for line in infos:
        parsed = parse_pv_line(line.split())
        if parsed:
            by_depth.setdefault(parsed[1].depth, {})[parsed[0]] = parsed[1]
    check(sorted(by_depth) == list(range(1, 8)), f"depths {sorted(by_depth)}", failures)
    for depth, lines in sorted(by_depth.items()):
        check(sorted(lines) == [1, 2, 3], f"depth {depth}: lines {sorted(lines)}", failures)
        if sorted(lines) != [1, 2, 3]:
            continue
        firsts = [lines[k].moves[0] for k in (1, 2, 3)]
        scores = [lines[k].score for k in (1, 2, 3)]
        check(len(set(firsts)) == 3, f"depth {depth}: first moves {firsts}", failures)
        check(scores == sorted(scores, reverse=True), f"depth {depth}: scores {scores} not best first", failures)
    if 7 in by_depth:
        check(answer[1] == by_depth[7][1].moves[0], f"bestmove {answer} is not line 1", failures)
    engine.close()
    # The fixed search says it gives one line, and does.
    engine = start(path, [("Search", "classic")])
    answer = [a for a in told(engine, ["setoption name MultiPV value 3"]) if "MultiPV" in a]
    check(len(answer) == 1 and "one line" in answer[0], f"MultiPV 3 under Search classic: {answer}", failures)
    infos, _ = search(engine, "startpos", "go depth 4")
    check(all("multipv" not in l for l in infos) and len(infos) == 4, f"Search classic lines: {infos}", failures)
    engine.close()


# Mates in at most N moves for "go mate N", white to move.
MATES = [
    ("k9/10/1K8/10/10/10/10/7R2 w - - 0 1", 1),
    ("6k3/10/10/10/10/10/R9/1R7K w - - 0 1", 2),
    ("k9/10/10/10/10/10/10/1R6RK w - - 0 1", 2),
    ("6k3/10/10/10/10/10/10/R7RK w - - 0 1", 3),
    ("9k/10/8K1/10/10/10/10/A9 w - - 0 1", 3),
    ("k9/2K7/10/10/10/10/10/9A w - - 0 1", 3),
]


def is_mate(fairy, fen, moves):
    """Whether the moves from fen end in checkmate, by Fairy-Stockfish."""
    fairy.set_position(fen, moves)
    total, _ = fairy.perft(1)
    return total == 0 and bool(fairy.board()[1])


def mate_search(path, failures):
    engine = start(path)
    with FairyStockfish() as fairy:
        for fen, n in MATES:
            infos, answer = search(engine, "fen " + fen, f"go mate {n}")
            mates = [parse_pv_line(l.split())[1] for l in infos if parse_pv_line(l.split())]
            mates = [p for p in mates if p.score_kind == "mate" and 0 < p.score <= n]
            check(bool(mates), f"go mate {n} on {fen}: no mate in {n} reported", failures)
            if mates:
                line = mates[-1].moves[:2 * mates[-1].score - 1]
                check(answer[1] == line[0], f"go mate {n} on {fen}: bestmove {answer} not the mate's", failures)
                check(is_mate(fairy, fen, line), f"go mate {n} on {fen}: {line} is no mate", failures)
    # No mate in 2 where the shortest takes 3: a move after at most 3 plies, and no mate claimed.
    infos, answer = search(engine, "fen " + MATES[3][0], "go mate 2")
    depths = [int(l.split()[2]) for l in infos if l.startswith("info depth")]
    check(answer[0] == "bestmove" and max(depths, default=0) <= 3, f"go mate 2 for a mate in 3: {infos} {answer}",
          failures)
    check(not any(" score mate" in l for l in infos), f"go mate 2 claimed a mate: {infos}", failures)
    engine.close()


def searchmoves_restrict(path, failures):
    allowed = {"a2a3", "j2j4"}
    for kind in SEARCHES:
        engine = start(path, [("Search", kind), ("MultiPV", 3)])
        infos, answer = search(engine, "startpos", "go depth 5 searchmoves a2a3 j2j4 z9z9")
        firsts = {l.split(" pv ")[1].split()[0] for l in infos if " pv " in l}
        check(answer[1] in allowed and firsts <= allowed, f"Search {kind}: {answer[1]} and lines of {firsts}",
              failures)
        engine.close()


def ponder_and_ponderhit(path, failures):
    engine = start(path, [("Ponder", "true")])
    _, answer = search(engine, "startpos moves e2e4", "go depth 6")
    check(len(answer) == 4 and answer[2] == "ponder", f"with Ponder on: {answer}", failures)
    # The engine thinks on the expected reply until the interface says it was played.
    engine.send("position startpos moves e2e4 " + " ".join(answer[1::2]))
    engine.send("go ponder wtime 3000 btime 3000")
    before = until(engine, "info depth 4")
    engine.send("isready")
    waited = until(engine, "readyok")
    check(not any(l.startswith("bestmove") for l in before + waited), "a bestmove before ponderhit", failures)
    hit = time.monotonic()
    engine.send("ponderhit")
    after = until(engine, "bestmove")
    spent = time.monotonic() - hit
    depths = [int(l.split()[2]) for l in after if l.startswith("info depth") and " pv " in l]
    # The same search goes on (no iteration starts afresh) and ends by the move's time, well
    # within the clock of 3 s.
    check(all(d >= 4 for d in depths), f"after ponderhit the search started again: {depths}", failures)
    check(spent < 3.0, f"bestmove came {spent:.2f} s after ponderhit, with 3 s on the clock", failures)
    # A ponder search that missed ends with "stop", as analysis does.
    engine.send("go ponder wtime 3000 btime 3000")
    until(engine, "info depth 2")
    engine.send("stop")
    check(until(engine, "bestmove")[-1].startswith("bestmove "), "stop did not end the ponder search", failures)
    engine.close()


def book_named_and_analysis(path, failures):
    folder = tempfile.mkdtemp(prefix="keldra-books-")
    try:
        for name in ("book_ambrel_white.txt", "book_ambrel_black.txt"):
            with open(os.path.join(folder, name), "w") as f:
                f.write("b1c3 b8c6 \n")
        engine = start(path, cwd=folder)
        infos, answer = search(engine, "startpos", "go wtime 2000 btime 2000")
        check("info string book move b1c3" in infos and answer == ["bestmove", "b1c3"], f"book: {infos} {answer}",
              failures)
        told(engine, ["setoption name UCI_AnalyseMode value true"])
        infos, answer = search(engine, "startpos", "go wtime 2000 btime 2000")
        check(not any("book move" in l for l in infos), f"a book move in analysis mode: {infos}", failures)
        engine.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# Where a weakened level must play the mate in one, or must not play a move that allows one.
MATE_IN_ONE = ("k9/10/1K8/10/10/10/10/7R2 w - - 0 1", "h1h8")
# The knight that guards the first rank can win a bishop (c2d4) and then Ra8-a1 mates; c2b4 and
# c2a1 allow the same mate.
BAIT = ("r5k3/5ppp2/10/10/3b6/10/2N4PPP/9K w - - 0 1", {"c2d4", "c2b4", "c2a1"})
TRIES = 12


def weakened_levels_guard_mates(path, failures):
    weakest, _ = elo_range()
    with FairyStockfish() as fairy:
        fairy.set_position(BAIT[0])
        legal = set(fairy.legal_moves())
    for options in ([("Skill Level", 0)], [("Skill Level", 6)], [("UCI_LimitStrength", "true"), ("UCI_Elo", weakest)]):
        engine = start(path, options)
        played = set()
        for _ in range(TRIES):
            _, answer = search(engine, "fen " + BAIT[0], "go wtime 1000 btime 1000")
            played.add(answer[1])
            _, mate = search(engine, "fen " + MATE_IN_ONE[0], "go wtime 1000 btime 1000")
            check(mate[1] == MATE_IN_ONE[1], f"{options} passed over the mate in one: {mate}", failures)
        check(played <= legal - BAIT[1], f"{options} played {played & BAIT[1] or played - legal}", failures)
        engine.close()


# Network file contents, and the reason each is refused for.
NETWORK_REFUSALS = [
    (None, "the file cannot be read"),
    (b"# not a network\n", "not a Keldra network file"),
    (b"KLDRNNET" + bytes(20), "the file is too short"),
]


def network_file_refusals(path, failures):
    engine = start(path)
    folder = tempfile.mkdtemp(prefix="keldra-networks-")
    for number, (contents, reason) in enumerate(NETWORK_REFUSALS):
        file = os.path.join(folder, "net-%d.knet" % number)
        if contents is not None:
            with open(file, "wb") as f:
                f.write(contents)
        answer = told(engine, ["setoption name EvalFile value " + file])
        check(len(answer) == 1 and answer[0].startswith(f"info string EvalFile {file} refused: {reason}; "
                                                        "the network in use stays "), f"{contents!r}: {answer}", failures)
    # The hand-made evaluation when asked for; the search still plays.
    check(told(engine, ["setoption name Use NNUE value false"]) == [], "Use NNUE false refused", failures)
    engine.send("eval")
    check(until(engine, "The playing search uses")[-1] == "The playing search uses the learnt evaluation",
          "Use NNUE false does not use the hand-made evaluation", failures)
    _, best = search(engine, "startpos", "go depth 3")
    check(best[0] == "bestmove", f"no move after Use NNUE false: {best}", failures)
    shutil.rmtree(folder)
    engine.close()


def inspection_commands(path, failures):
    engine = start(path)
    engine.send("position fen " + MIDDLE_GAME + " moves f3e5")
    engine.send("d")
    shown = until(engine, "In check:")
    fen = next((l[len("Fen: "):] for l in shown if l.startswith("Fen: ")), None)
    check(fen == "r1bqckabnr/pp1p1ppppp/2n2n4/2p1N5/4P5/2NP6/PPP2PPPPP/R1BQCKAB1R b KQkq -",
          f"d showed {fen}", failures)
    engine.send("eval")
    listed = until(engine, "The playing search uses")
    check(any(l.startswith("Classic evaluation: ") for l in listed) and any(l.split()[:1] == ["material"] for l in listed)
          and any(l.split()[:1] == ["total"] for l in listed), f"eval listed {listed}", failures)
    engine.send("go perft 3")
    shown = until(engine, "Nodes searched:")
    counts = dict(l.split(": ") for l in shown if re.match(r"^[a-j]\d[a-j]\d[a-z]?: \d+$", l))
    with FairyStockfish() as fairy:
        fairy.set_position(MIDDLE_GAME, ["f3e5"])
        total, expected = fairy.perft(3)
    check({m: int(n) for m, n in counts.items()} == expected, "go perft 3 per move differs from Fairy-Stockfish",
          failures)
    check(shown[-1] == f"Nodes searched: {total}", f"go perft 3: {shown[-1]} instead of {total}", failures)
    engine.close()


def threads_shared(path, failures):
    # A node limit counts the nodes of every thread.
    engine = start(path, [("Threads", TEAM_THREADS)])
    limit = 30000
    infos, answer = search(engine, "fen " + MIDDLE_GAME, f"go nodes {limit}")
    counts = [int(l.split(" nodes ")[1].split()[0]) for l in infos if " nodes " in l]
    check(answer[0] == "bestmove" and counts and max(counts) <= limit,
          f"go nodes {limit} on {TEAM_THREADS} threads: nodes {counts[-3:]}", failures)
    # "go infinite" ends at "stop" with a move, and the team searches again at once.
    engine.send("position startpos")
    engine.send("go infinite")
    until(engine, "info depth 6")
    engine.send("stop")
    check(until(engine, "bestmove")[-1].startswith("bestmove "), "stop did not end go infinite", failures)
    _, answer = search(engine, "startpos", "go depth 5")
    check(answer[0] == "bestmove" and answer[1] != "0000", f"the search after stop: {answer}", failures)
    # The strength levels are measured on one thread, and say so.
    answer = told(engine, ["setoption name Skill Level value 5"])
    check(len(answer) == 1 and "one thread" in answer[0], f"Skill Level 5 on {TEAM_THREADS} threads: {answer}",
          failures)
    engine.close()
    # The fixed search says it searches on one thread.
    engine = start(path, [("Search", "classic")])
    answer = told(engine, [f"setoption name Threads value {TEAM_THREADS}"])
    check(len(answer) == 1 and "one thread" in answer[0], f"Threads under Search classic: {answer}", failures)
    _, answer = search(engine, "startpos", "go depth 4")
    check(answer[0] == "bestmove" and answer[1] != "0000", f"Search classic with Threads: {answer}", failures)
    engine.close()


# The sessions that run once more on TEAM_THREADS threads.
TEAM_SESSIONS = ("multipv_lines", "mate_search", "searchmoves_restrict", "ponder_and_ponderhit")


def on_threads(session, path, failures, options):
    """Runs a session with `options` added to every engine it starts."""
    SESSION_OPTIONS[:] = options
    try:
        session(path, failures)
    finally:
        SESSION_OPTIONS[:] = []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=KELDRA, help="Keldra binary")
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    exit_on_sigterm()
    sessions = (setoption_refusals, hash_sizes_find_the_best_move, multipv_lines, mate_search,
                searchmoves_restrict, ponder_and_ponderhit, book_named_and_analysis,
                weakened_levels_guard_mates, network_file_refusals, inspection_commands, threads_shared)
    checks = [(s.__name__, lambda failures, s=s: s(args.engine, failures)) for s in sessions]
    team = [("Threads", TEAM_THREADS)]
    checks += [(f"{s.__name__} (Threads {TEAM_THREADS})",
                lambda failures, s=s: on_threads(s, args.engine, failures, team))
               for s in sessions if s.__name__ in TEAM_SESSIONS]
    return run_checks(checks, EngineFault)


if __name__ == "__main__":
    sys.exit(main())
