#!/usr/bin/env python3
"""Robustness fuzzer: random console and xboard sessions against a sanitizer build of the engine.

Each session starts build-asan/keldra in a fresh temporary folder (sometimes with small, often
malformed, opening books there) and talks to it: random commands with odd arguments, FENs built to
break the reader, long words, binary bytes, CR-LF line ends, and games that go on to the end of
the game history, played with moves taken from the engine's own "moves" listing (console) or its
"Hint:" answers (xboard). Any sanitizer report, crash, unexpected exit status, hang or runaway
output is a finding; so is a "moves" listing that differs from Fairy-Stockfish's legal moves in a
position reached by play. Each failing input is saved under /tmp/keldra-fuzz/, cut down to a
small input by delta debugging over its lines when that is cheap, and summarised at the end.

Search work is kept tiny: a model of the engine's input reader follows every byte sent and
refuses any input that could start a search without a small depth or time limit in force (the
engine's default clock gives three minutes a move), a perft deeper than a few plies, or a move
listing in a crowded position, so that a session running out of time is a real hang.

    tests/fuzz/session_fuzz.py --seed 7               # a few minutes, stops at the first finding
    tests/fuzz/session_fuzz.py --seed 7 --minutes 15 --keep-going
    tests/fuzz/session_fuzz.py --sessions 200 --jobs 4
    tests/fuzz/session_fuzz.py --replay /tmp/keldra-fuzz/<finding>  # runs a saved input again
    tests/fuzz/session_fuzz.py --cut /tmp/keldra-fuzz/<finding>     # cuts a saved input down (again)
"""

import argparse
import os
import random
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from keldra_tools.peers import SANITIZED_KELDRA as ENGINE, have, peer_path  # noqa: E402
from sessions.books import BookPool, load_books  # noqa: E402
from sessions.build import engine_version, ensure_build  # noqa: E402
from sessions.oracle import Oracle  # noqa: E402
from sessions.reduce import cut_down, minimise, replay, split_lines  # noqa: E402
from sessions.report import print_summary, save_finding, show, write_minimal  # noqa: E402
from sessions.session import Session  # noqa: E402


def open_oracle(args):
    """Fairy-Stockfish as the oracle of move listings, or None when it is off or missing."""
    fairy = peer_path("fairy-stockfish")
    if args.no_oracle or not have(fairy):
        return None
    try:
        return Oracle(fairy)
    except (OSError, RuntimeError):
        return None


def cut_saved(path, args):
    """Cuts down the input of a saved finding again and writes minimal.txt beside it."""
    if not os.path.exists(os.path.join(path, "input.txt")):
        sys.exit("fuzz: %s is no saved finding" % path)
    with open(os.path.join(path, "input.txt"), "rb") as f:
        data = f.read()
    books = load_books(os.path.join(path, "cwd"))
    got = replay(ENGINE, data, books, args.timeout)
    for _ in range(4):
        if got[0]:
            break
        got = replay(ENGINE, data, books, args.timeout)
    if not got[0]:
        print("%s: no finding in five runs" % path)
        return 0
    note, minimal = cut_down(ENGINE, data, books, got[1], got[0], args)
    print("%s: %s%s" % (path, got[1], " (" + note + ")" if note else ""))
    if minimal is not None:
        write_minimal(path, *minimal)
        print("cut down to %d lines in %s/minimal.txt%s:" % (
            len(split_lines(minimal[0])), path, ", books in minimal-cwd" if minimal[1] else ""))
        print(show(minimal[0]))
        for name, content in sorted(minimal[1].items()):
            print("    with %s:" % name)
            if content is not None:
                print(show(content, 10))
    return 1


def replay_saved(path, timeout):
    """Runs a saved finding (its cut-down input when there is one) again and prints what happens."""
    if not os.path.isdir(path):
        sys.exit("fuzz: %s is no saved finding" % path)
    data_path = os.path.join(path, "minimal.txt") if os.path.exists(os.path.join(path, "minimal.txt")) \
        else os.path.join(path, "input.txt")
    cwd = os.path.join(path, "minimal-cwd" if data_path.endswith("minimal.txt") else "cwd")
    books = load_books(cwd)
    with open(data_path, "rb") as f:
        data = f.read()
    kind, sig, report, rc, out, err = replay(ENGINE, data, books, timeout)
    print("%s: exit status %s, %s" % (data_path, rc, sig or "no finding"))
    for l in report:
        print("  " + l)
    return 1 if kind else 0


def main():
    """Runs the sessions (or replays or cuts a saved finding) and reports."""
    ap = argparse.ArgumentParser(description="Random console and xboard sessions against a sanitizer build.")
    ap.add_argument("--seed", default="1", help="seed of the random sessions (default 1)")
    ap.add_argument("--sessions", type=int, help="number of sessions to run")
    ap.add_argument("--minutes", type=float, help="run sessions for this long (default 3 without --sessions)")
    ap.add_argument("--keep-going", action="store_true", help="run the whole budget instead of stopping at a finding")
    ap.add_argument("--jobs", type=int, default=max(1, min(8, (os.cpu_count() or 2) // 2)),
                    help="sessions run at once")
    ap.add_argument("--timeout", type=float, default=20.0, help="seconds a session may take (default 20)")
    ap.add_argument("--minimise-seconds", type=float, default=120.0,
                    help="time spent cutting down each distinct finding (0: none)")
    ap.add_argument("--no-oracle", action="store_true", help="skip the move-listing check against Fairy-Stockfish")
    ap.add_argument("--no-build", action="store_true", help="use build-asan/keldra as it is")
    ap.add_argument("--replay", metavar="DIR", help="run a saved finding again and print what happens")
    ap.add_argument("--cut", metavar="DIR", help="cut down the input of a saved finding (again)")
    args = ap.parse_args()

    if not args.no_build:
        ensure_build(args.jobs)
    if args.replay:
        sys.exit(replay_saved(args.replay, args.timeout))
    if args.cut:
        sys.exit(cut_saved(args.cut, args))
    if args.sessions is None and args.minutes is None:
        args.minutes = 3.0
    end_time = time.time() + args.minutes * 60 if args.minutes else None

    version = engine_version()
    setup_oracle = open_oracle(args)
    pool = BookPool(random.Random("%s:books" % args.seed), setup_oracle)
    if setup_oracle:
        setup_oracle.close()

    lock = threading.Lock()
    counter = [0]
    done = {"sessions": 0, "console": 0, "play": 0, "xboard": 0, "plies": 0, "oracle": 0}
    findings = []
    stop = threading.Event()
    started = time.time()

    def worker():
        """Runs sessions until the budget is spent or a finding stops the run."""
        oracle = open_oracle(args)
        try:
            while not stop.is_set():
                with lock:
                    if args.sessions is not None and counter[0] >= args.sessions:
                        return
                    if end_time is not None and time.time() >= end_time:
                        return
                    index = counter[0]
                    counter[0] += 1
                s = Session(index, args.seed, args, pool, oracle)
                got = s.execute(ENGINE)
                with lock:
                    done["sessions"] += 1
                    done[s.kind] += 1
                    done["plies"] += s.plies_asked
                    done["oracle"] += s.oracle_checks
                    for f in got:
                        findings.append(f)
                        print("session %d (%s): %s" % (index, s.kind, f.signature), flush=True)
                    if got and not args.keep_going:
                        stop.set()
                    if done["sessions"] % 50 == 0:
                        print("... %d sessions, %d findings, %.0fs" % (done["sessions"], len(findings),
                                                                       time.time() - started), flush=True)
        finally:
            if oracle:
                oracle.close()

    threads = [threading.Thread(target=worker, daemon=True) for _ in range(args.jobs)]
    for t in threads:
        t.start()
    try:
        for t in threads:
            while t.is_alive():
                t.join(0.5)
    except KeyboardInterrupt:
        stop.set()
        print("interrupted; finishing the running sessions", flush=True)
        for t in threads:
            t.join()
    elapsed = time.time() - started

    # One minimised and saved input per distinct finding; further copies saved as they are.
    by_signature = {}
    for f in findings:
        by_signature.setdefault(f.signature, []).append(f)
    for sig, group in by_signature.items():
        first = group[0]
        if args.minimise_seconds > 0 and first.kind not in ("oracle-mismatch", "bad-fen-output"):
            minimise(ENGINE, first, args)
        for f in group[:3]:
            save_finding(f, args.seed)

    print_summary(args.seed, done, elapsed, findings, by_signature, version)
    sys.exit(1 if findings else 0)


if __name__ == "__main__":
    main()
