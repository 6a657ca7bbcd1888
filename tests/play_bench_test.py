#!/usr/bin/env python3
"""The playing search's signature: the node count of the UCI mode's "bench" over its fixed suite.

Any change to the playing search's tree changes it; such a change updates BENCH_NODES here and
quotes it as "Bench: N" in its commit message. The classic modes' own signature is pinned by the
console transcript of "bench".

    python3 tests/play_bench_test.py --engine build/keldra
"""

import argparse
import re
import subprocess
import sys

BENCH_NODES = 1807780
TIMEOUT = 300


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", required=True)
    args = parser.parse_args()
    out = subprocess.run([args.engine], input="uci\nbench\nquit\n", capture_output=True, text=True,
                         timeout=TIMEOUT).stdout
    found = re.search(r"^Nodes searched: (\d+)$", out, re.M)
    if not found:
        print("no 'Nodes searched:' line in the output:\n" + out[-2000:])
        return 1
    nodes = int(found.group(1))
    if nodes != BENCH_NODES:
        print(f"bench: {nodes} nodes, pinned {BENCH_NODES}: the playing search changed")
        return 1
    print(f"bench: {nodes} nodes, as pinned")
    return 0


if __name__ == "__main__":
    sys.exit(main())
