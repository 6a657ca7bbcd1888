#!/usr/bin/env python3
"""Perft speed of Keldra beside Fairy-Stockfish on the same positions.

    python3 tools/perft_bench.py [--repeat 3]

Both engines are started once; each measurement is the wall-clock time from sending the
perft command to the arrival of its total, so start-up and position set-up are left out.
Every measurement is repeated and the best time kept. The ratio is Keldra's time over
Fairy-Stockfish's: below 1.0 Keldra is the faster.
"""

import argparse
import sys
import time

from keldra_tools.console_client import ConsoleClient
from keldra_tools.fen import START_FEN
from keldra_tools.peers import KELDRA, peer_path
from keldra_tools.uci_client import FairyStockfish

POSITIONS = [
    ("start position", START_FEN, 5),
    # Every piece kind on both sides, open centre; light may castle both ways.
    ("middle game, light to move",
     "r4k3r/pppq1pp1pp/2npc2an1/2b1p2b2/2BPP2B2/2N1C2AN1/PPP1QPP1PP/R4K3R w KQkq -", 4),
    # Every piece kind, pawn tension in the centre; dark may castle king side.
    ("middle game, dark to move",
     "r1b2k3r/pp1nqppapp/2p1c3n1/3pP1b3/1P1P2N1B1/2NBC1A1P1/P1P2PPP1P/R2Q1K3R b KQkq -", 4),
]
GOAL_RATIO = 1.0


def time_keldra(keldra, fen, depth):
    """(seconds, leaves) of one perft by Keldra."""
    keldra.setfen(fen)
    start = time.perf_counter()
    nodes = keldra.perft(depth)
    return time.perf_counter() - start, nodes


def time_fairy(fairy, fen, depth):
    """(seconds, leaves) of one perft by Fairy-Stockfish."""
    fairy.set_position(fen)
    fairy.sync()
    start = time.perf_counter()
    nodes = fairy.perft(depth)[0]
    return time.perf_counter() - start, nodes


def best_of(repeat, measure, *args):
    """The best time of repeat measurements, and their leaf count (None when runs differ)."""
    runs = [measure(*args) for _ in range(repeat)]
    nodes = {n for _, n in runs}
    return min(t for t, _ in runs), nodes.pop() if len(nodes) == 1 else None


def main():
    """Prints the table; exit status 1 when the counts differ."""
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--repeat", type=int, default=3, help="runs per measurement; the best counts")
    ap.add_argument("--keldra", default=KELDRA)
    ap.add_argument("--fairy", default=peer_path("fairy-stockfish"))
    args = ap.parse_args()

    header = (f"{'position':28} {'depth':>5} {'leaves':>10}  {'keldra s':>8} {'keldra Mnps':>11}"
              f"  {'fairy s':>8} {'fairy Mnps':>10}  {'ratio':>5}")
    print(f"perft, best of {args.repeat} runs; ratio = keldra time / fairy-stockfish time (goal <= {GOAL_RATIO})")
    print(header)
    print("-" * len(header))
    agreed = True
    with ConsoleClient(args.keldra) as keldra, FairyStockfish(args.fairy) as fairy:
        for name, fen, depth in POSITIONS:
            k_time, k_nodes = best_of(args.repeat, time_keldra, keldra, fen, depth)
            f_time, f_nodes = best_of(args.repeat, time_fairy, fairy, fen, depth)
            note = ""
            if k_nodes is None or k_nodes != f_nodes:
                note = f"  COUNTS DIFFER: keldra {k_nodes}, fairy-stockfish {f_nodes}"
                agreed = False
            leaves = k_nodes or 0
            print(f"{name:28} {depth:>5} {leaves:>10}  {k_time:>8.3f} {leaves / k_time / 1e6:>11.1f}"
                  f"  {f_time:>8.3f} {leaves / f_time / 1e6:>10.1f}  {k_time / f_time:>5.2f}{note}",
                  flush=True)
    return 0 if agreed else 1


if __name__ == "__main__":
    sys.exit(main())
