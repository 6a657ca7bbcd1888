#!/usr/bin/env python3
"""How fast Keldra's UCI mode answers "stop" and "isready" while it searches.

Each trial sets up a middle-game position, sends "go infinite", waits until the search is under way,
then sends "isready" (the time to "readyok" is measured) and, a moment later, "stop" (the time to
"bestmove"). The times run from writing the line to the arrival of the answer, as an interface
sees them; "isready" with no search running is measured too, as the floor of the pipe itself.

    python3 tools/uci_latency.py [--trials 20] [--engine build/keldra] [--threads 4]
"""

import argparse
import random
import statistics
import sys
import time

from keldra_tools.peers import KELDRA
from keldra_tools.process import EmptyFolder, LineProcess

POSITIONS = [
    "r1bqckab1r/pp1p1ppppp/2n2n4/2p1p5/4P5/2NP1N4/PPP2PPPPP/R1BQCKAB1R w KQkq - 0 1",
    "r2qck1bnr/pp1b1ppap1/2np3p1p/2p1p5/2P1P5/2NP1NP3/PP3PAPPP/R1BQCK1B1R w KQkq - 0 1",
    "r1b1ck1b1r/pp1pqp1ppp/2n2anp2/2p1p5/2B1P2P2/2NP1N1Q2/PPP2PPP1P/R3CKAB1R w KQkq - 0 1",
]
REPLY_TIMEOUT = 30.0
GOAL_MS = 10.0


def answer_ms(engine, line, answer):
    """Milliseconds from sending `line` to the arrival of the first line starting with `answer`."""
    sent = time.monotonic()
    engine.send(line)
    engine.lines_until(lambda l: l.startswith(answer), sent + REPLY_TIMEOUT)
    return (engine.last_stamp - sent) * 1000


def figures(name, values):
    """One line of a measurement: best, median and worst of its trials, against the goal."""
    worst = max(values)
    verdict = "ok" if worst < GOAL_MS else f"over the {GOAL_MS:.0f} ms aim"
    return (f"{name:26s} best {min(values):6.2f} ms  median {statistics.median(values):6.2f} ms  "
            f"worst {worst:6.2f} ms  ({len(values)} trials, {verdict})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=KELDRA)
    parser.add_argument("--trials", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--threads", type=int, default=1, help="the engine's Threads while it searches")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    engine = LineProcess([args.engine], "Keldra", cwd=EmptyFolder("keldra-latency-"))
    engine.send("uci")
    engine.lines_until(lambda l: l == "uciok", time.monotonic() + REPLY_TIMEOUT)
    if args.threads != 1:
        engine.send(f"setoption name Threads value {args.threads}")
    idle, ready, stop = [], [], []
    for trial in range(args.trials):
        idle.append(answer_ms(engine, "isready", "readyok"))
        engine.send("position fen " + POSITIONS[trial % len(POSITIONS)])
        engine.send("go infinite")
        engine.lines_until(lambda l: l.startswith("info depth 4"), time.monotonic() + REPLY_TIMEOUT)
        time.sleep(rng.uniform(0.02, 0.2))
        ready.append(answer_ms(engine, "isready", "readyok"))
        time.sleep(rng.uniform(0.02, 0.2))
        stop.append(answer_ms(engine, "stop", "bestmove"))
    engine.close("quit")
    print(figures("isready, idle", idle))
    print(figures("isready while searching", ready))
    print(figures("stop while searching", stop))
    return 0


if __name__ == "__main__":
    sys.exit(main())
