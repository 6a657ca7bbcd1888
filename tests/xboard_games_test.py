#!/usr/bin/env python3
"""Two short games of Keldra's xboard mode against Fairy-Max, one with each color.

The script talks to Keldra as a graphical interface would (xboard, protover,
new, the usual set-up lines it refuses, time/otim, go, force, moves, SIGINT
before an opponent's move, result, quit).  It fails when Keldra plays a move
Fairy-Stockfish does not list as legal, stops answering for 30 s, dies, gives
a reply the protocol does not allow, or prints a wrong result line.  Each game
ends by mate, stalemate, a draw rule or the 120-ply cap.

    python3 tests/xboard_games_test.py --engine build/keldra [--books DIR] [--verbose]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
import game_loop as xg  # noqa: E402
from keldra_tools.peers import BOOK_DIR, KELDRA  # noqa: E402
from keldra_tools.process import EngineFault, exit_on_sigterm  # noqa: E402
from keldra_tools.uci_client import FairyStockfish  # noqa: E402

# Keldra: 10 s + 0.1 s a move (it thinks a thirtieth of its clock); Fairy-Max: 4 plies.
INTERFACE = xg.Interface(keldra_control=("clock", (1000, 10)), opponent_control=("sd", 4),
                         ply_cap=120, move_timeout=30.0, sigint="once")
QUIT_TIMEOUT = 5.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=KELDRA, help="Keldra binary")
    parser.add_argument("--books", metavar="DIR", nargs="?", const=BOOK_DIR,
                        help="run Keldra in DIR so it finds its opening books "
                             "(default: an empty directory, no book)")
    parser.add_argument("--verbose", action="store_true", help="print every line exchanged")
    args = parser.parse_args()

    exit_on_sigterm()
    log = print if args.verbose else None
    engines = []
    failures = 0
    try:
        judge = FairyStockfish()
        engines.append(judge)
        keldra = xg.start_keldra(args.engine, book_dir=args.books, log=log)
        engines.append(keldra)
        fairy = xg.start_fairy_max(log=log)
        engines.append(fairy)
        for number, keldra_white in enumerate((True, False), start=1):
            try:
                game = xg.play_game(xg.Game(keldra_white), keldra, fairy, judge, INTERFACE)
            except EngineFault as fault:
                print(f"Game {number} (Keldra {'white' if keldra_white else 'black'}) FAILED: "
                      f"{fault}", flush=True)
                failures += 1
                break  # the processes are in an unknown state
            xg.print_game(game, number)
            if "on time" in game.reason:
                print(f"Game {number} FAILED: Keldra overran its clock", flush=True)
                failures += 1
        if failures == 0:
            # Keldra must still be there after the games and quit when told.
            keldra.send("quit")
            if keldra.process.wait(QUIT_TIMEOUT) is None:
                print("FAILED: Keldra did not exit on quit", flush=True)
                failures += 1
    except EngineFault as fault:
        print(f"FAILED: {fault}", flush=True)
        failures += 1
    finally:
        for engine in reversed(engines):
            engine.close()
    print("xboard games:", "all passed" if failures == 0 else f"{failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
