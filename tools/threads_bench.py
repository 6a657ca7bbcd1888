#!/usr/bin/env python3
"""Nodes per second of the playing search on 1, 2, 4 ... threads, side by side in one run.

Each position of a fixed set is searched for a fixed time from a fresh table with each thread count
in turn (the order reversed from one position to the next, so that no count always goes first);
the speed is the node count of the last report over its time. The table gives each count's
speed, its ratio to one thread's and that ratio against the aim of 0.9 x N. The machine should be
otherwise idle, and have at least as many cores as the most threads asked for.

    python3 tools/threads_bench.py [--engine build/keldra] [--threads 1 2 4] [--ms 3000]
"""

import argparse
import sys
import time

from keldra_tools.peers import KELDRA
from keldra_tools.process import EmptyFolder, LineProcess

POSITIONS = [
    "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq - 0 1",
    "r1bqckab1r/pp1p1ppppp/2n2n4/2p1p5/4P5/2NP1N4/PPP2PPPPP/R1BQCKAB1R w KQkq - 0 1",
    "r2qck1bnr/pp1b1ppap1/2np3p1p/2p1p5/2P1P5/2NP1NP3/PP3PAPPP/R1BQCK1B1R w KQkq - 0 1",
    "r2q1k4/pppb1p3p/3p6/3PpP2pa/PP3br3/5C2P1/1BQP2P2P/2KR3B1R w q - 0 1",
    "2r3k3/pppb1p4/3p3aQ1/4pP2p1/PP8/8P1/1B1P2P1BP/2K7 b - - 0 1",
]
REPLY_TIMEOUT = 60.0
AIM_PER_THREAD = 0.9


def speed(engine, threads, fen, ms):
    """Nodes per second of one search of `fen` for `ms` on `threads` threads, from a fresh table."""
    engine.send(f"setoption name Threads value {threads}")
    engine.send("ucinewgame")
    engine.send("position fen " + fen)
    engine.send(f"go movetime {ms}")
    lines = engine.lines_until(lambda l: l.startswith("bestmove"), time.monotonic() + REPLY_TIMEOUT)
    reports = [l.split() for l in lines if l.startswith("info depth") and " nps " in l]
    last = reports[-1]
    nodes = int(last[last.index("nodes") + 1])
    elapsed = int(last[last.index("time") + 1])
    return nodes * 1000 / max(elapsed, 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=KELDRA)
    parser.add_argument("--threads", type=int, nargs="+", default=[1, 2, 4])
    parser.add_argument("--ms", type=int, default=3000, help="search time a position and thread count")
    args = parser.parse_args()
    engine = LineProcess([args.engine], "Keldra", cwd=EmptyFolder("keldra-threads-"))
    engine.send("uci")
    engine.lines_until(lambda l: l == "uciok", time.monotonic() + REPLY_TIMEOUT)
    totals = {n: 0.0 for n in args.threads}
    for i, fen in enumerate(POSITIONS):
        order = args.threads if i % 2 == 0 else list(reversed(args.threads))
        for n in order:
            totals[n] += speed(engine, n, fen, args.ms)
    engine.close("quit")
    one = totals[args.threads[0]] / args.threads[0]
    print(f"{len(POSITIONS)} positions, {args.ms} ms each per thread count")
    for n in args.threads:
        nps = totals[n] / len(POSITIONS)
        ratio = totals[n] / totals[args.threads[0]] * args.threads[0]
        verdict = "ok" if ratio >= AIM_PER_THREAD * n else f"below the {AIM_PER_THREAD * n:.1f} aim"
        print(f"Threads {n:3d}: {nps:12.0f} nps  {ratio:5.2f} x one thread's  ({verdict})")
    return 0 if one > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
