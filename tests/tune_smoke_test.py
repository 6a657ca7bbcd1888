#!/usr/bin/env python3
"""The learning pipeline end to end, small: data from two shards side by side, a short fit, and a
weights file of the right shape.

Runs tools/tune_data.py (two shards of a few games at few nodes per move, two processes) into
WORK, then keldra-tune on the data for a few epochs with two threads, writing
WORK/include/play/eval_weights.h; then the teacher's step: tools/teacher_scores.py scores the
same positions by Fairy-Stockfish at depth 1, and a second fit mixes them into the label. It fails
unless both fits lowered the error on the fitted positions, the teacher's file has the same
positions and results in the same order, the second fit found the scores' own scale, the file
holds one pair per weight (as many as the tuner says there are), and the playing evaluation's
source compiles with it in place of the committed one.

Usage: tune_smoke_test.py --datagen BIN --tune BIN --work DIR --compiler CXX --src SRC_DIR
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA_SCRIPT = os.path.join(HERE, "..", "tools", "tune_data.py")
TEACHER_SCRIPT = os.path.join(HERE, "..", "tools", "teacher_scores.py")
TEACHER_DEPTH = 1
TEACHER_WEIGHT = 0.5
SHARDS = 2
GAMES_PER_SHARD = 20
NODES = 1000
EPOCHS = 40
THREADS = 2
PAIR = re.compile(r"\{-?\d+, -?\d+\}")


def run(argv):
    """Runs a command; its standard output, or an exception with everything it printed."""
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        raise RuntimeError("%s failed with status %d:\n%s" % (" ".join(argv), done.returncode, done.stdout))
    return done.stdout


def fit_errors(report):
    """(error before, error after) on the fitted positions, from the tuner's report."""
    before = re.search(r"error before: fitted ([0-9.]+)", report)
    after = re.search(r"error after \(integer weights\): fitted ([0-9.]+)", report)
    if not before or not after:
        raise RuntimeError("the tuner's report has no errors:\n" + report)
    return float(before.group(1)), float(after.group(1))


def position_results(path):
    """The (FEN, result) of every position line of a data file, in order."""
    with open(path, encoding="utf-8") as f:
        return [tuple(field.strip() for field in line.split("|")[:2]) for line in f if not line.startswith("#")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--datagen", required=True)
    parser.add_argument("--tune", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--src", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    include = os.path.join(args.work, "include")
    os.makedirs(os.path.join(include, "play"))
    data = os.path.join(args.work, "data.txt")
    print(run([sys.executable, DATA_SCRIPT, "--datagen", args.datagen, "--jobs", str(SHARDS), "--shards", str(SHARDS),
               "--games", str(GAMES_PER_SHARD), "--nodes", str(NODES), "--eval", "classic", "--out", data]), end="")
    weights = os.path.join(include, "play", "eval_weights.h")
    report = run([args.tune, "--threads", str(THREADS), "--epochs", str(EPOCHS), "--report-every", str(EPOCHS),
                  "--out", weights, data])
    print(report, end="")
    faults = []
    before, after = fit_errors(report)
    if not after < before:
        faults.append("the fit did not lower the error: %.6f before, %.6f after" % (before, after))
    taught = os.path.join(args.work, "teacher.txt")
    print(run([sys.executable, TEACHER_SCRIPT, "--jobs", str(THREADS), "--depth", str(TEACHER_DEPTH), "--out", taught,
               data]), end="")
    if position_results(taught) != position_results(data):
        faults.append("the teacher's file does not keep the positions and results of the data in their order")
    report = run([args.tune, "--threads", str(THREADS), "--epochs", str(EPOCHS), "--report-every", str(EPOCHS),
                  "--score-weight", str(TEACHER_WEIGHT), "--out", weights, taught])
    print(report, end="")
    taught_before, taught_after = fit_errors(report)
    if not taught_after < taught_before:
        faults.append("the fit with the teacher did not lower the error: %.6f before, %.6f after"
                      % (taught_before, taught_after))
    if "K of the data's scores" not in report:
        faults.append("the fit with the teacher reports no scale of the teacher's scores")
    wrote = re.search(r"wrote (\d+) weights", report)
    with open(weights, encoding="utf-8") as f:
        pairs = len(PAIR.findall(f.read()))
    if not wrote or pairs != int(wrote.group(1)):
        faults.append("the weights file holds %d pairs, the tuner reports %s" % (pairs, wrote and wrote.group(1)))
    compiled = subprocess.run([args.compiler, "-std=c++20", "-fsyntax-only", "-I", include, "-I", args.src,
                               os.path.join(args.src, "play", "evaluate.cpp")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if compiled.returncode != 0:
        faults.append("the evaluation does not compile with the written weights:\n" + compiled.stdout)
    for fault in faults:
        print("FAIL: " + fault)
    if not faults:
        print("fit error %.6f -> %.6f, %d weights written and compiled" % (before, after, pairs))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
