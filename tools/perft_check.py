#!/usr/bin/env python3
"""Differential perft: Keldra against Fairy-Stockfish on positions from seeded random playouts.

    python3 tools/perft_check.py --seed 7 [--positions 300] [--depth 3] [--variant embassy]

Each position is reached by a random playout from the start position: uniformly random
moves, or moves weighted towards captures and checks, or towards pawn pushes and
promotions; the weighted playouts may stop early where a castling, an en passant capture,
a promotion or a check is at hand. The position is then given to Keldra either as the
FEN that Fairy-Stockfish prints (cut to four fields) or by typing the playout's moves
after "new"; the FEN Keldra then prints must match. The positions of
tests/perft_test.cpp are checked as well (gothic only). With --variant other than gothic Keldra
is driven in its UCI mode ("position", "go perft", "d") and both engines play that variant;
caparandom playouts start from random arrays, one per position. Both engines count perft to the chosen depth; on
a disagreement the per-move subtotals lead, one ply at a time, to the first move whose
count differs, down to depth 1, where the two move lists are printed.

Exit status: 0 when every count and FEN agreed, 1 otherwise.
"""

import argparse
import collections
import random
import sys
import time

from keldra_tools.console_client import ConsoleClient
from keldra_tools.fen import RANDOM_ARRAY_VARIANTS, START_FENS, random_array
from keldra_tools.peers import KELDRA, peer_path
from keldra_tools.perft_compare import Position, check_position, table_fens
from keldra_tools.playouts import playout
from keldra_tools.process import EngineFault
from keldra_tools.uci_client import FairyStockfish, KeldraUci


def main():
    """Checks the positions; exit status 1 on any mismatch."""
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--positions", type=int, default=300, help="random playout positions")
    ap.add_argument("--depth", type=int, default=3)
    ap.add_argument("--max-plies", type=int, default=60, help="longest playout")
    ap.add_argument("--no-table", action="store_true", help="skip the positions of the fixed table")
    ap.add_argument("--keldra", default=KELDRA)
    ap.add_argument("--fairy", default=peer_path("fairy-stockfish"))
    ap.add_argument("--variant", default="gothic", choices=sorted(START_FENS))
    ap.add_argument("--verbose", action="store_true", help="print every position")
    args = ap.parse_args()

    def start_engines():
        """Keldra (its console for gothic, else its UCI mode) and Fairy-Stockfish, in the variant."""
        if args.variant == "gothic":
            return ConsoleClient(args.keldra), FairyStockfish(args.fairy)
        return KeldraUci(args.keldra, args.variant), FairyStockfish(args.fairy, args.variant)

    def out(line):
        """Prints a line at once."""
        print(line, flush=True)

    started = time.monotonic()
    rng = random.Random(args.seed)
    keldra, fairy = start_engines()
    positions = []
    if not args.no_table and args.variant == "gothic":
        positions += [Position(f"table {i + 1}", fen) for i, fen in enumerate(table_fens())]
    tally = collections.Counter()
    checked = nodes = mismatches = 0
    fed_by_fen = fed_by_moves = 0
    try:
        for i in range(args.positions):
            # Playouts stop anywhere up to --max-plies; the pawn races run longer, so that
            # their pawns get far enough to promote.
            style = ("uniform", "tactical", "pawns")[i % 3]
            if style == "pawns":
                plies = rng.randint(args.max_plies // 4, args.max_plies * 3 // 2)
            else:
                plies = rng.randint(0, args.max_plies)
            start = random_array(rng) if args.variant in RANDOM_ARRAY_VARIANTS else None
            moves = playout(fairy, rng, plies, style, start)
            positions.append(Position(f"playout {i + 1} ({style}, {len(moves)} plies)", start, moves))
        for i, pos in enumerate(positions):
            # Table positions go in by FEN only; playouts alternate between FEN and typed moves
            # (after the FEN of their random array, if any).
            by_fen = not pos.moves or i % 2 == 0
            try:
                agreed, n = check_position(keldra, fairy, pos, by_fen, args.depth, out, tally)
            except EngineFault as e:
                out(f"ENGINE FAILURE at {pos.label}: {e}")
                out(f"  moves from {pos.fen or 'start'}: {' '.join(pos.moves) or '(none)'}")
                # Go on with fresh engines, so that one crash does not hide later results.
                keldra.close()
                fairy.close()
                keldra, fairy = start_engines()
                agreed, n = False, 0
            checked += 1
            nodes += n
            fed_by_fen += by_fen
            fed_by_moves += not by_fen
            mismatches += not agreed
            if args.verbose:
                out(f"{pos.label}: {n} {'ok' if agreed else 'MISMATCH'}")
            elif checked % 50 == 0:
                out(f"... {checked} positions, {mismatches} mismatches")
    finally:
        keldra.close()
        fairy.close()

    elapsed = time.monotonic() - started
    out(f"{args.variant}, seed {args.seed}, depth {args.depth}: {checked} positions checked "
        f"({fed_by_fen} by FEN, {fed_by_moves} by typed moves), "
        f"{nodes} nodes compared, {mismatches} mismatches, {elapsed:.1f} s")
    out("positions with: " + ", ".join(f"{k} {tally[k]}" for k in (
        "in check", "double check", "no legal move", "en passant square", "castling move", "promotion move")))
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
