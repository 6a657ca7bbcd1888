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
import xboard_driver as xd  # noqa: E402

# Keldra: 10 s + 0.1 s a move (it thinks a thirtieth of its clock); Fairy-Max: 4 plies.
KELDRA_CONTROL = ("clock", (1000, 10))
FAIRY_CONTROL = ("sd", 4)
PLY_CAP = 120
MOVE_TIMEOUT = 30.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=xd.KELDRA, help="Keldra binary")
    parser.add_argument("--books", metavar="DIR", nargs="?", const=xd.BOOK_DIR,
                        help="run Keldra in DIR so it finds its opening books "
                             "(default: an empty directory, no book)")
    parser.add_argument("--verbose", action="store_true", help="print every line exchanged")
    args = parser.parse_args()

    xd.install_termination_handler()
    log = print if args.verbose else None
    engines = []
    failures = 0
    try:
        judge = xd.Judge()
        engines.append(judge)
        keldra = xd.Keldra(args.engine, book_dir=args.books, log=log)
        engines.append(keldra)
        fairy = xd.FairyMax(log=log)
        engines.append(fairy)
        for number, keldra_white in enumerate((True, False), start=1):
            try:
                game = xd.play_game(keldra, fairy, judge, keldra_white,
                                    keldra_control=KELDRA_CONTROL, fairy_control=FAIRY_CONTROL,
                                    ply_cap=PLY_CAP, move_timeout=MOVE_TIMEOUT, sigint="once")
            except xd.EngineFault as fault:
                print(f"Game {number} (Keldra {'white' if keldra_white else 'black'}) FAILED: "
                      f"{fault}", flush=True)
                failures += 1
                break  # the processes are in an unknown state
            xd.print_game(game, number)
            if "on time" in game.reason:
                print(f"Game {number} FAILED: Keldra overran its clock", flush=True)
                failures += 1
        if failures == 0:
            # Keldra must still be there after the games and quit when told.
            keldra.child.send("quit")
            try:
                keldra.child.proc.wait(timeout=5)
            except Exception:
                print("FAILED: Keldra did not exit on quit", flush=True)
                failures += 1
    except xd.EngineFault as fault:
        print(f"FAILED: {fault}", flush=True)
        failures += 1
    finally:
        for engine in reversed(engines):
            engine.close()
    print("xboard games:", "all passed" if failures == 0 else f"{failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
