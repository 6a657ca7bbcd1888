#!/usr/bin/env python3
"""Keldra in UCI mode against Fairy-Max and a handicapped Fairy-Stockfish, run by cutechess-cli.

Plays gothic and capablanca against each opponent (games in pairs, colors swapped), several games
at once, writes one PGN per match under build/cutechess/, and prints each score. The exit status is
1 when any game ends in an illegal move, a loss on time, a disconnection, a stalled connection or a
result error, or when cutechess-cli fails. --quick is the short check CI runs: four games of gothic
against Fairy-Max.

    python3 tools/cutechess_match.py [--games 20] [--tc 10+0.1] [--concurrency N] [--quick]
                                     [--variants gothic,capablanca] [--opponents fairymax,fairy-stockfish]
"""

import argparse
import os
import sys

from keldra_tools.cutechess import Pairing, fairy_max, fairy_stockfish, run_match
from keldra_tools.peers import KELDRA, ROOT, have, install_hint, peer_path

OUT_DIR = os.path.join(ROOT, "build", "cutechess")
STOCKFISH_SKILL = 3
QUICK_GAMES = 4
QUICK_CONTROL = "5+0.05"


VARIANTS = ("gothic", "capablanca")
OPPONENTS = {"fairymax": fairy_max, "fairy-stockfish": lambda: fairy_stockfish(STOCKFISH_SKILL)}


def pairings(quick, variants, opponents):
    """The matches to play."""
    if quick:
        return [Pairing("gothic", fairy_max())]
    return [Pairing(variant, OPPONENTS[name]()) for name in opponents for variant in variants]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=KELDRA)
    parser.add_argument("--games", type=int, default=20, help="games per match (even: pairs of colors)")
    parser.add_argument("--tc", default="10+0.1", help="time control, cutechess-cli's tc= form")
    parser.add_argument("--concurrency", type=int, default=max(1, (os.cpu_count() or 2) - 1))
    parser.add_argument("--quick", action="store_true", help=f"{QUICK_GAMES} games of gothic against Fairy-Max "
                                                             f"at {QUICK_CONTROL}")
    parser.add_argument("--variants", default=",".join(VARIANTS), help="comma-separated, of: " + ", ".join(VARIANTS))
    parser.add_argument("--opponents", default=",".join(OPPONENTS), help="comma-separated, of: " + ", ".join(OPPONENTS))
    parser.add_argument("--verbose", action="store_true", help="print cutechess-cli's output as it comes")
    args = parser.parse_args()
    games, control = (QUICK_GAMES, QUICK_CONTROL) if args.quick else (args.games, args.tc)
    needed = ["cutechess-cli", "fairymax"] + ([] if args.quick else ["fairy-stockfish"])
    missing = [n for n in needed if not have(peer_path(n))]
    if missing:
        print(f"missing: {', '.join(missing)} ({install_hint(missing)})")
        return 1
    os.makedirs(OUT_DIR, exist_ok=True)
    faults = 0
    for pairing in pairings(args.quick, args.variants.split(","), args.opponents.split(",")):
        pgn = os.path.join(OUT_DIR, f"{pairing.variant}-{pairing.opponent.name}.pgn")
        result = run_match(pairing, games, control, args.concurrency, pgn, args.engine,
                           log=print if args.verbose else None)
        print(f"{result.summary()}  (tc {control}, PGN {os.path.relpath(pgn, ROOT)})", flush=True)
        for ending, count in sorted(result.endings.items()):
            print(f"    {count:4d}  {ending}")
        for engine, what in result.faults:
            print(f"    FAULT {engine}: {what}")
        faults += len(result.faults)
    print("no faults" if faults == 0 else f"{faults} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
