#!/usr/bin/env python3
"""A match of Keldra against Fairy-Max over the xboard protocol, colors alternating.

Usage:
    tools/match.py [--games N] [--keldra-tc TC] [--fairy-tc TC] [--ply-cap N]
                   [--books [DIR]] [--engine PATH] [--verbose]

TC is st:N (seconds a move), sd:N (plies) or clock:BASE+INC (centiseconds;
Keldra is sent "time"/"otim" before each move and thinks a thirtieth of its
clock).  Game 1 has Keldra as white.  Every move is checked for legality with
Fairy-Stockfish, which also decides when a game is over.  Prints each game and
the final score; exits non-zero when an engine misbehaved in any game (that
game is then left out of the score and both engines are restarted).
"""

import argparse
import sys
import time

from keldra_tools import game as xg
from keldra_tools.peers import BOOK_DIR, KELDRA
from keldra_tools.process import EngineFault, exit_on_sigterm
from keldra_tools.uci_client import FairyStockfish


def main():
    """Plays the match; exit status 1 when an engine misbehaved."""
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--games", type=int, default=20)
    parser.add_argument("--keldra-tc", default="clock:3000+50", type=xg.parse_control,
                        help="Keldra's control (default clock:3000+50, 30 s + 0.5 s a move)")
    parser.add_argument("--fairy-tc", default="st:1", type=xg.parse_control,
                        help="Fairy-Max's control, st:N or sd:N (default st:1)")
    parser.add_argument("--ply-cap", type=int, default=300,
                        help="a game still running after this many plies is scored a draw")
    parser.add_argument("--move-timeout", type=float, default=60.0,
                        help="seconds an engine may take for one move before it counts as hung")
    parser.add_argument("--sigint", choices=("always", "once", "never"), default="always",
                        help="send SIGINT to Keldra before each opponent move, as xboard does")
    parser.add_argument("--books", metavar="DIR", nargs="?", const=BOOK_DIR,
                        help="run Keldra in DIR so it finds its opening books "
                             f"(bare --books: {BOOK_DIR}; default: no book)")
    parser.add_argument("--engine", default=KELDRA, help="Keldra binary")
    parser.add_argument("--verbose", action="store_true", help="print every line exchanged")
    args = parser.parse_args()
    if args.fairy_tc[0] == "clock":
        parser.error("--fairy-tc: use st:N or sd:N")

    exit_on_sigterm()
    log = print if args.verbose else None
    interface = xg.Interface(args.keldra_tc, args.fairy_tc, args.ply_cap, args.move_timeout,
                             sigint=args.sigint)
    score = {"win": 0, "draw": 0, "loss": 0}
    faults = []
    judge = keldra = fairy = None
    started = time.monotonic()
    try:
        judge = FairyStockfish()
        for number in range(1, args.games + 1):
            keldra_white = number % 2 == 1
            if keldra is None:
                keldra = xg.start_keldra(args.engine, book_dir=args.books, log=log)
            if fairy is None:
                fairy = xg.start_fairy_max(log=log)
            try:
                game = xg.play_game(xg.Game(keldra_white), keldra, fairy, judge, interface)
            except EngineFault as fault:
                color = "white" if keldra_white else "black"
                print(f"Game {number} (Keldra {color}) aborted: {fault}", flush=True)
                faults.append((number, str(fault)))
                if fault.engine == judge.name:
                    raise
                # Start both afresh: their state after a fault is unknown.
                keldra.close()
                fairy.close()
                keldra = fairy = None
                continue
            xg.print_game(game, number)
            score[game.keldra_score()] += 1
            print(f"  score so far: Keldra +{score['win']} ={score['draw']} -{score['loss']}",
                  flush=True)
    except EngineFault as fault:
        print(f"Match stopped: {fault}", flush=True)
        faults.append((None, str(fault)))
    finally:
        for engine in (keldra, fairy, judge):
            if engine is not None:
                engine.close()

    played = sum(score.values())
    points = score["win"] + score["draw"] / 2
    print()
    print(f"Keldra vs Fairy-Max: {played} games in {time.monotonic() - started:.0f} s")
    print(f"Keldra wins {score['win']}, draws {score['draw']}, losses {score['loss']} "
          f"({points:g}/{played} points)")
    if faults:
        print(f"{len(faults)} game(s) aborted by an engine fault:")
        for number, text in faults:
            print(f"  game {number}: {text}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
