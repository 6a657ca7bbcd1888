#!/usr/bin/env python3
"""Search speed: nodes per second of fixed-depth searches, and the benchmark position's mate search.

Runs build/keldra (in an empty folder, so no opening book is used), sets up each position with
fresh tables, searches it to a fixed depth and reads the node count of the last finished
iteration. The time is measured around the search alone, from sending "on" to the computer's move.
Each search is repeated and the best time kept.

Usage: tools/search_bench.py [--engine build/keldra] [--repeat 3]
"""
import argparse
import time

from keldra_tools.console_client import ConsoleClient
from keldra_tools.peers import KELDRA
from keldra_tools.process import EmptyFolder

# (name, FEN, depth): three middle games and the benchmark position, whose search ends in a mate at depth 6.
POSITIONS = [
    ("open middle game", "r1bqckab1r/pp1p1ppppp/2n2n4/2p1p5/4P5/2NP1N4/PPP2PPPPP/R1BQCKAB1R w KQkq -", 7),
    ("closed middle game", "r2qck1bnr/pp1b1ppap1/2np3p1p/2p1p5/2P1P5/2NP1NP3/PP3PAPPP/R1BQCK1B1R w KQkq -", 7),
    ("tactical middle game", "r1b1ck1b1r/pp1pqp1ppp/2n2anp2/2p1p5/2B1P2P2/2NP1N1Q2/PPP2PPP1P/R3CKAB1R w KQkq -", 6),
    ("benchmark position", "r1q2r2k1/p1p1p3pp/10/5p1p2/2P2P3P/2PC3PK1/P2B1Nc3/1R1Q5R w - -", 8),
]
SEARCH_TIMEOUT = 600


def search_once(engine, fen, depth):
    """One search with fresh tables: (final depth, nodes, score, seconds)."""
    engine.setfen(fen)
    engine.command("sd %d" % depth)
    start = time.perf_counter()
    output = engine.command("on", timeout=SEARCH_TIMEOUT)
    elapsed = time.perf_counter() - start
    engine.command("off")
    finals = [line for line in output.splitlines() if len(line) > 2 and line[2] == "*"]
    fields = finals[-1].split()
    return int(fields[0].rstrip("*")), int(fields[2]), int(fields[3]), elapsed


def main():
    """Prints the table of searches."""
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=KELDRA)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    with ConsoleClient(args.engine, cwd=EmptyFolder("keldra-search-bench-")) as engine:
        print("%-22s %5s %9s %7s %9s %12s" % ("position", "depth", "nodes", "score", "best ms", "nodes/s"))
        total_nodes = 0
        total_time = 0.0
        for name, fen, depth in POSITIONS:
            runs = [search_once(engine, fen, depth) for _ in range(args.repeat)]
            final_depth, nodes, score, _ = runs[0]
            best = min(r[3] for r in runs)
            total_nodes += nodes
            total_time += best
            print("%-22s %5d %9d %7d %9.1f %12.0f" % (name, final_depth, nodes, score, best * 1000, nodes / best))
        print("%-22s %5s %9d %7s %9.1f %12.0f" % ("all", "", total_nodes, "", total_time * 1000, total_nodes / total_time))


if __name__ == "__main__":
    main()
