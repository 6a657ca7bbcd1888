#!/usr/bin/env python3
"""Perft speed of Keldra beside Fairy-Stockfish, and beside a baseline build, on the same positions.

    python3 tools/perft_bench.py [--repeat 3] [--baseline OLD_BINARY]

The engines are started once; each measurement is the wall-clock time from sending the perft
command to the arrival of its total, so start-up and position set-up are left out. The engines take
turns, each round in the reverse order of the last, and the best time of each counts. The ratios
are times over Fairy-Stockfish's (below 1.0 the faster); with --baseline the speed-up is the
baseline's time over Keldra's. Last come the start-up and memory figures of the builds.
"""

import argparse
import sys
import time

from keldra_tools.bench import best_of_alternating, print_start_up_figures, start_up_figures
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
# Perft 5 from the start in at most this share of Fairy-Stockfish's time.
GOAL_RATIO = 0.2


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


def main():
    """Prints the table and the start-up figures; exit status 1 when the counts differ."""
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--repeat", type=int, default=3, help="runs per measurement; the best counts")
    ap.add_argument("--keldra", default=KELDRA)
    ap.add_argument("--baseline", help="another Keldra binary to measure beside the first")
    ap.add_argument("--fairy", default=peer_path("fairy-stockfish"))
    args = ap.parse_args()

    paths = {"keldra": args.keldra}
    if args.baseline:
        paths["baseline"] = args.baseline
    names = [*paths, "fairy"]
    header = f"{'position':28} {'depth':>5} {'leaves':>10}"
    header += "".join(f"  {name + ' s':>10} {name + ' Mnps':>13}" for name in names)
    header += "".join(f"  {name + '/fairy':>15}" for name in paths)
    if args.baseline:
        header += f"  {'speed-up':>8}"
    print(f"perft, best of {args.repeat} runs, engines in turns; ratio = time / fairy-stockfish time "
          f"(goal for the start position: keldra/fairy <= {GOAL_RATIO}); speed-up = baseline time / keldra time")
    print(header)
    print("-" * len(header))
    agreed = True
    engines = {name: ConsoleClient(path) for name, path in paths.items()}
    try:
        with FairyStockfish(args.fairy) as fairy:
            for title, fen, depth in POSITIONS:
                measures = {name: (lambda e=engine: time_keldra(e, fen, depth)) for name, engine in engines.items()}
                measures["fairy"] = lambda: time_fairy(fairy, fen, depth)
                best = best_of_alternating(measures, args.repeat)
                counts = {name: best[name].result() for name in names}
                note = ""
                if None in counts.values() or len(set(counts.values())) != 1:
                    note = "  COUNTS DIFFER: " + ", ".join(f"{n} {c}" for n, c in counts.items())
                    agreed = False
                leaves = counts["fairy"] or 0
                row = f"{title:28} {depth:>5} {leaves:>10}"
                for name in names:
                    seconds = best[name].seconds
                    row += f"  {seconds:>10.3f} {leaves / seconds / 1e6:>13.1f}"
                row += "".join(f"  {best[name].seconds / best['fairy'].seconds:>15.2f}" for name in paths)
                if args.baseline:
                    row += f"  {best['baseline'].seconds / best['keldra'].seconds:>8.2f}"
                print(row + note, flush=True)
    finally:
        for engine in engines.values():
            engine.close()
    print()
    print_start_up_figures(start_up_figures(paths, args.repeat))
    return 0 if agreed else 1


if __name__ == "__main__":
    sys.exit(main())
