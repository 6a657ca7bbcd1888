#!/usr/bin/env python3
"""Training data for the fit: shards of keldra-datagen run side by side on the cores given, then joined.

Each shard is one run of build/keldra-datagen (--seed, --shard K, --games, --nodes, --eval,
--variant) written to WORK/shard-K.txt, its log to WORK/shard-K.log; a shard already complete
there (from an earlier run with the same settings) is kept, so a broken run resumes where it
stopped. The shards are then concatenated in shard order into OUT and the figures printed:
positions, games, wall time, and positions per second in all and per process.

Usage: tools/tune_data.py --out FILE [--jobs N] [--shards S] [--games G] [--nodes M] [--seed S]
                          [--eval classic|learned|network] [--network FILE] [--variant both|gothic|capablanca]
                          [--datagen build/keldra-datagen] [--work DIR]
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DATAGEN = os.path.join(HERE, "..", "build", "keldra-datagen")


def shard_command(args, shard, path):
    """The datagen command line of one shard."""
    return [args.datagen, "--seed", str(args.seed), "--shard", str(shard), "--games", str(args.games),
            "--nodes", str(args.nodes), "--eval", args.eval, "--variant", args.variant, "--out", path] + (
                ["--network", args.network] if args.network else [])


def provenance_of(path):
    """The first line of a shard file (its provenance comment), or None."""
    try:
        with open(path, encoding="utf-8") as f:
            return f.readline().rstrip("\n")
    except OSError:
        return None


def expected_provenance(args, shard):
    """The provenance comment a shard made with these settings starts with."""
    return "# keldra-datagen seed=%d shard=%d games=%d nodes=%d eval=%s variant=%s" % (
        args.seed, shard, args.games, args.nodes, args.eval, args.variant)


def run_shard(args, shard):
    """Makes one shard unless it is there already: (shard, seconds spent, made now)."""
    path = os.path.join(args.work, "shard-%d.txt" % shard)
    if provenance_of(path) == expected_provenance(args, shard):
        return shard, 0.0, False
    partial = path + ".part"
    start = time.monotonic()
    with open(os.path.join(args.work, "shard-%d.log" % shard), "w", encoding="utf-8") as log:
        status = subprocess.run(shard_command(args, shard, partial), stdout=subprocess.DEVNULL, stderr=log).returncode
    if status != 0:
        raise RuntimeError("shard %d failed with status %d (see its log in %s)" % (shard, status, args.work))
    os.replace(partial, path)
    return shard, time.monotonic() - start, True


def count_positions(path):
    """Sample lines of a data file."""
    with open(path, encoding="utf-8") as f:
        return sum(1 for line in f if line.strip() and not line.startswith("#"))


def join_shards(args):
    """Concatenates the shards in order into the output file; returns the positions per shard."""
    counts = []
    with open(args.out, "w", encoding="utf-8") as out:
        for shard in range(args.shards):
            path = os.path.join(args.work, "shard-%d.txt" % shard)
            counts.append(count_positions(path))
            with open(path, encoding="utf-8") as f:
                shutil.copyfileobj(f, out)
    return counts


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)),
                        help="processes side by side (default: every core this process may use)")
    parser.add_argument("--shards", type=int, default=16)
    parser.add_argument("--games", type=int, default=100, help="games per shard")
    parser.add_argument("--nodes", type=int, default=5000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--eval", choices=["classic", "learned", "network"], default="learned")
    parser.add_argument("--network", help="the network file of --eval network")
    parser.add_argument("--variant", choices=["both", "gothic", "capablanca"], default="both")
    parser.add_argument("--datagen", default=DEFAULT_DATAGEN)
    parser.add_argument("--work", help="folder of the shard files (default: OUT.shards)")
    args = parser.parse_args()
    args.work = args.work or args.out + ".shards"
    return args


def main():
    args = parse_args()
    os.makedirs(args.work, exist_ok=True)
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        done = list(pool.map(lambda shard: run_shard(args, shard), range(args.shards)))
    wall = time.monotonic() - start
    counts = join_shards(args)
    made = [(shard, seconds) for shard, seconds, fresh in done if fresh]
    made_positions = sum(counts[shard] for shard, _ in made)
    process_seconds = sum(seconds for _, seconds in made)
    print("%d positions from %d shards of %d games (%d nodes per move, %s evaluation) in %s" % (
        sum(counts), args.shards, args.games, args.nodes, args.eval, args.out))
    if made:
        print("made %d shards now: %d positions in %.1f s with %d processes: %.0f positions/s, "
              "%.0f positions/s per process" % (len(made), made_positions, wall, args.jobs, made_positions / wall,
                                               made_positions / process_seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
