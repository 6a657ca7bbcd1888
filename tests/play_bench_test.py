#!/usr/bin/env python3
"""The playing search's signature: the node count of the UCI mode's "bench" over its fixed suite.

The same bench run as "keldra bench" from the command line ends with the one line "N nodes M nps"
that testing frameworks read; its N is the signature too.

Any change to the playing search's tree changes it; such a change updates BENCH_NODES here and
quotes it as "Bench: N" in its commit message. The classic modes' own signature is pinned by the
console transcript of "bench".

    python3 tests/play_bench_test.py --engine build/keldra
"""

import argparse
import re
import subprocess
import sys

BENCH_NODES = 2330557
TIMEOUT = 300


# How each way of running the bench is started, and the node count it reports.
RUNS = [
    ("UCI bench", [], "uci\nbench\nquit\n", r"^Nodes searched: (\d+)$"),
    ("keldra bench", ["bench"], "", r"(\d+) nodes \d+ nps\n\Z"),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", required=True)
    args = parser.parse_args()
    failures = 0
    for name, arguments, lines, pattern in RUNS:
        out = subprocess.run([args.engine] + arguments, input=lines, capture_output=True, text=True,
                             timeout=TIMEOUT).stdout
        found = re.search(pattern, out, re.M)
        if not found:
            print(f"{name}: no node count in the output:\n" + out[-2000:])
            failures += 1
            continue
        nodes = int(found.group(1))
        if nodes != BENCH_NODES:
            print(f"{name}: {nodes} nodes, pinned {BENCH_NODES}: the playing search changed")
            failures += 1
            continue
        print(f"{name}: {nodes} nodes, as pinned")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
