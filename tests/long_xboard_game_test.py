#!/usr/bin/env python3
"""A game far longer than 400 plies, played to its end in xboard mode, the engine answering every move.

Two Keldra processes in xboard mode (one ply of search each) are given the same 460 plies of
cycling knight moves in force mode; then one is told "go" and each move of one is passed to the
other, as an interface passes moves between two engines. Draw claims by repetition or the fifty-move
rule are lines the interface may ignore; the game ends at mate or stalemate, or at the end of the
game record, where the engine to move claims "1/2-1/2 {game too long}". The test fails when an
engine does not answer a move within the time limit, or the game ends before 450 plies.

    python3 tests/long_xboard_game_test.py --engine build/keldra
"""

import argparse
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
from keldra_tools.peers import KELDRA  # noqa: E402
from keldra_tools.process import EmptyFolder, EngineFault, LineProcess, exit_on_sigterm  # noqa: E402

PRELUDE = ["g1h3", "g8h6", "h3g1", "h6g8"] * 115  # 460 plies
MIN_PLIES = 450
PROMPT = "keldra> "
MOVE_TIMEOUT = 30.0
GAME_OVER = re.compile(r"^(1-0 \{White mates\}|0-1 \{Black mates\}|1/2-1/2 \{Stalemate\}|1/2-1/2 \{game too long\})$")


def start_engine(path):
    """Keldra in xboard mode at one ply, the prelude played in force mode."""
    engine = LineProcess([path], "Keldra", cwd=EmptyFolder("keldra-long-game-"))
    engine.read_until(PROMPT, time.monotonic() + MOVE_TIMEOUT)  # the start-up lines of the console
    for line in ["xboard", "sd 1", "new", "force", *PRELUDE]:
        engine.send(line)
    return engine


def answer(engine):
    """The engine's next move, or the line with which it ends the game."""
    deadline = time.monotonic() + MOVE_TIMEOUT
    while True:
        line = engine.read_line(deadline).strip()
        if line.startswith("move "):
            return line[5:], None
        if GAME_OVER.match(line):
            return None, line
        # Anything else (set-up and search texts, draw claims the interface may ignore) is passed over.


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=KELDRA, help="Keldra binary")
    args = parser.parse_args()
    exit_on_sigterm()
    engines = [start_engine(args.engine), start_engine(args.engine)]
    plies = len(PRELUDE)
    ending = None
    try:
        engines[0].send("go")
        mover = 0
        started = [True, False]
        while ending is None:
            move, ending = answer(engines[mover])
            if move is None:
                break
            plies += 1
            mover ^= 1
            engines[mover].send(move)  # answered with a move, or the end of the game
            if not started[mover]:
                engines[mover].send("go")  # out of force mode: it plays the side to move from now on
                started[mover] = True
    except EngineFault as fault:
        print(f"FAIL after {plies} plies: {fault}")
        return 1
    finally:
        for engine in engines:
            engine.close()
    print(f"game of {plies} plies ended: {ending}")
    if plies < MIN_PLIES:
        print(f"FAIL: the game ended before {MIN_PLIES} plies")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
