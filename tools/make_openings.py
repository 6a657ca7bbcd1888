#!/usr/bin/env python3
"""Writes the opening suites of the match tool: balanced positions a few moves from the start.

For each variant, openings/VARIANT.epd gets COUNT positions, one four-field FEN a line, made as
keldra_tools/openings.py describes (random sensible lines of 6 to 10 plies, kept when
Fairy-Stockfish scores them within the threshold at depth 14). The same seed, count and threshold
give the same files, whatever the number of workers.

    python3 tools/make_openings.py [--seed 1] [--count 250] [--threshold 60] [--workers 4]
                                   [--variants gothic,capablanca] [--out-dir openings]
"""

import argparse
import os
import sys
import time

from keldra_tools.openings import DEFAULT_COUNT, DEFAULT_THRESHOLD, JUDGE_DEPTH, make_suite, write_suite
from keldra_tools.peers import OPENINGS_DIR, ROOT, have, install_hint, peer_path

VARIANTS = ("gothic", "capablanca", "embassy", "janus")  # caparandom plays cutechess-cli's random arrays
DEFAULT_WORKERS = 4


def main():
    """Makes and writes the suites."""
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=DEFAULT_COUNT, help="positions per variant")
    parser.add_argument("--threshold", type=int, default=DEFAULT_THRESHOLD,
                        help="largest Fairy-Stockfish score kept, in centipawns either way")
    parser.add_argument("--workers", type=int, default=DEFAULT_WORKERS, help="Fairy-Stockfish processes")
    parser.add_argument("--variants", default=",".join(VARIANTS), help="comma-separated, of: " + ", ".join(VARIANTS))
    parser.add_argument("--out-dir", default=OPENINGS_DIR)
    args = parser.parse_args()
    if not have(peer_path("fairy-stockfish")):
        print(f"missing: fairy-stockfish ({install_hint(['fairy-stockfish'])})")
        return 1
    os.makedirs(args.out_dir, exist_ok=True)
    for variant in args.variants.split(","):
        started = time.monotonic()
        openings, tried = make_suite(variant, args.count, args.seed, args.workers, args.threshold,
                                     progress=lambda text: print(text, flush=True))
        path = os.path.join(args.out_dir, f"{variant}.epd")
        write_suite(path, openings)
        scores = [o.score for o in openings]
        print(f"{os.path.relpath(path, ROOT)}: {len(openings)} positions of {tried} lines tried "
              f"(seed {args.seed}, within {args.threshold} cp at depth {JUDGE_DEPTH}; scores "
              f"{min(scores)}..{max(scores)}, mean {sum(scores) / len(scores):+.1f}), "
              f"{time.monotonic() - started:.0f} s", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
