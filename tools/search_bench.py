#!/usr/bin/env python3
"""Search speed: nodes per second of fixed-depth searches, beside a baseline build and Fairy-Stockfish.

Runs build/keldra (in an empty folder, so no opening book is used), sets up each position with
fresh tables, searches it to a fixed depth and reads the node count of the last finished
iteration. The time is measured around the search alone, from sending "on" to the computer's move.
With --baseline, another build (an older commit, say) searches the same positions in the same run:
the two take turns, each round in the reverse order of the last, and the best time of each counts;
both must count the same nodes. Fairy-Stockfish then searches each position for a fixed time; its
nodes are counted differently, so its ratio only places the engines. Last come the start-up and
memory figures of the builds.

Usage: tools/search_bench.py [--engine build/keldra] [--baseline OLD_BINARY] [--repeat 5]
                             [--fairy-ms 1000] [--no-fairy]
"""
import argparse
import sys
import time

from keldra_tools.bench import best_of_alternating, print_start_up_figures, start_up_figures
from keldra_tools.console_client import ConsoleClient
from keldra_tools.peers import KELDRA, have, peer_path
from keldra_tools.process import EmptyFolder
from keldra_tools.uci_client import FairyStockfish

# (name, FEN, depth): three middle games and the benchmark position, whose search ends in a mate at depth 6.
POSITIONS = [
    ("open middle game", "r1bqckab1r/pp1p1ppppp/2n2n4/2p1p5/4P5/2NP1N4/PPP2PPPPP/R1BQCKAB1R w KQkq -", 7),
    ("closed middle game", "r2qck1bnr/pp1b1ppap1/2np3p1p/2p1p5/2P1P5/2NP1NP3/PP3PAPPP/R1BQCK1B1R w KQkq -", 7),
    ("tactical middle game", "r1b1ck1b1r/pp1pqp1ppp/2n2anp2/2p1p5/2B1P2P2/2NP1N1Q2/PPP2PPP1P/R3CKAB1R w KQkq -", 6),
    ("benchmark position", "r1q2r2k1/p1p1p3pp/10/5p1p2/2P2P3P/2PC3PK1/P2B1Nc3/1R1Q5R w - -", 8),
]
SEARCH_TIMEOUT = 600
GOAL_SPEED_UP = 1.4


def search_once(engine, fen, depth):
    """One search with fresh tables: (seconds, (final depth, nodes, score))."""
    engine.setfen(fen)
    engine.command("sd %d" % depth)
    start = time.perf_counter()
    output = engine.command("on", timeout=SEARCH_TIMEOUT)
    elapsed = time.perf_counter() - start
    engine.command("off")
    finals = [line for line in output.splitlines() if len(line) > 2 and line[2] == "*"]
    fields = finals[-1].split()
    return elapsed, (int(fields[0].rstrip("*")), int(fields[2]), int(fields[3]))


def fairy_speed(fairy, fen, movetime_ms):
    """Fairy-Stockfish's nodes per second on one position searched for movetime_ms."""
    fairy.new_game()
    fairy.set_position(fen)
    nodes, ms = fairy.search_speed(movetime_ms)
    return nodes / ms * 1000.0 if nodes and ms else None


def print_search_table(engines, args):
    """Times every position on every engine; prints the table and returns whether the results
    (depth, nodes, score) agreed and the first engine's overall nodes per second."""
    names = list(engines)
    header = f"{'position':22} {'depth':>5} {'nodes':>9} {'score':>6}"
    for name in names:
        header += f" {name + ' ms':>12} {name + ' nps':>13}"
    if len(names) == 2:
        header += f" {'speed-up':>9}"
    if len(names) == 2:
        print(f"search, best of {args.repeat} runs each, the builds in turns; "
              f"speed-up = {names[1]} time / {names[0]} time (goal >= {GOAL_SPEED_UP})")
    else:
        print(f"search, best of {args.repeat} runs")
    print(header)
    agreed = True
    total_nodes = 0
    total = {name: 0.0 for name in names}
    for title, fen, depth in POSITIONS:
        best = best_of_alternating({name: (lambda e=engine: search_once(e, fen, depth))
                                    for name, engine in engines.items()}, args.repeat)
        results = [best[name].result() for name in names]
        row_note = ""
        if any(r is None for r in results) or any(r != results[0] for r in results):
            row_note = "  RESULTS DIFFER: " + ", ".join(f"{n} {best[n].results}" for n in names)
            agreed = False
        final_depth, nodes, score = results[0] or best[names[0]].results[0]
        total_nodes += nodes
        row = f"{title:22} {final_depth:>5} {nodes:>9} {score:>6}"
        for name in names:
            total[name] += best[name].seconds
            row += f" {best[name].seconds * 1000:>12.1f} {nodes / best[name].seconds:>13.0f}"
        if len(names) == 2:
            row += f" {best[names[1]].seconds / best[names[0]].seconds:>9.2f}"
        print(row + row_note, flush=True)
    row = f"{'all':22} {'':>5} {total_nodes:>9} {'':>6}"
    for name in names:
        row += f" {total[name] * 1000:>12.1f} {total_nodes / total[name]:>13.0f}"
    if len(names) == 2:
        row += f" {total[names[1]] / total[names[0]]:>9.2f}"
    print(row)
    return agreed, total_nodes / total[names[0]]


def print_fairy_table(nps, args):
    """Fairy-Stockfish's speed on the same positions beside Keldra's overall nodes per second."""
    fairy_path = peer_path("fairy-stockfish")
    if args.no_fairy or not have(fairy_path):
        print("Fairy-Stockfish: not measured" + ("" if args.no_fairy else f" ({fairy_path} is missing)"))
        return
    print(f"Fairy-Stockfish, {args.fairy_ms} ms per position (its nodes are counted differently, so "
          "the ratio only places the engines):")
    with FairyStockfish(fairy_path) as fairy:
        speeds = [fairy_speed(fairy, fen, args.fairy_ms) for _, fen, _ in POSITIONS]
    for (title, _, _), speed in zip(POSITIONS, speeds):
        print(f"{title:22} {speed or 0:>13.0f} nps")
    known = [s for s in speeds if s]
    if known:
        mean = sum(known) / len(known)
        print(f"{'all':22} {mean:>13.0f} nps   keldra nps / fairy-stockfish nps = {nps / mean:.2f}")


def main():
    """Prints the search table, Fairy-Stockfish's speed and the start-up figures; exit status 1
    when the builds counted different nodes."""
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=KELDRA)
    parser.add_argument("--baseline", help="another Keldra binary to measure beside the engine")
    parser.add_argument("--repeat", type=int, default=5, help="runs per search; the best counts")
    parser.add_argument("--fairy-ms", type=int, default=1000, help="Fairy-Stockfish's time per position")
    parser.add_argument("--no-fairy", action="store_true", help="leave Fairy-Stockfish out")
    args = parser.parse_args()
    paths = {"keldra": args.engine}
    if args.baseline:
        paths["baseline"] = args.baseline
    engines = {name: ConsoleClient(path, cwd=EmptyFolder("keldra-search-bench-")) for name, path in paths.items()}
    try:
        agreed, nps = print_search_table(engines, args)
    finally:
        for engine in engines.values():
            engine.close()
    print()
    print_fairy_table(nps, args)
    print()
    print_start_up_figures(start_up_figures(paths, args.repeat))
    return 0 if agreed else 1


if __name__ == "__main__":
    sys.exit(main())
