#!/usr/bin/env python3
"""The network's recipe end to end, small: self-play data, packed, a short training, resumed, and
the network file loaded by the engine.

Runs tools/tune_data.py (two shards of a few games at few nodes per move) into WORK, packs the data
with keldra-pack, trains a network with keldra-train for two epochs with a checkpoint, then once more
to three epochs from that checkpoint, and loads the file into the engine with UCI `EvalFile`. It
fails unless the error on the positions trained on fell epoch by epoch (a few games are too few for
the held-out error to fall), the second run resumed after epoch 2, the
file's provenance names the data, and the engine takes the file, evaluates with it (`eval` and
`bench` name it) and finds a move with it. The agreement of the trainer's integers with the engine's
is the unit test NetworkTraining.TheTrainersIntegersAreTheEnginesOnEveryPosition.

Usage: train_smoke_test.py --datagen BIN --pack BIN --train BIN --engine BIN --work DIR
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA_SCRIPT = os.path.join(HERE, "..", "tools", "tune_data.py")
SHARDS = 2
GAMES_PER_SHARD = 10
NODES = 1000
THREADS = 2
BATCH = 128
TIMEOUT = 60


def run(argv, stdin=None):
    """Runs a command; its standard output, or an exception with everything it printed."""
    done = subprocess.run(argv, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=TIMEOUT)
    if done.returncode != 0:
        raise RuntimeError("%s failed with status %d:\n%s" % (" ".join(argv), done.returncode, done.stdout))
    return done.stdout


def training_errors(report):
    """The errors on the positions trained on of the trainer's report, epoch by epoch."""
    return [float(e) for e in re.findall(r"error ([0-9.]+), held-out", report)]


def engine_checks(engine, network):
    """What the engine does with the network file: the faults found."""
    out = run([engine], "uci\nsetoption name EvalFile value %s\nposition startpos moves e2e4\neval\nbench 3\n"
                        "position startpos\ngo depth 4\nquit\n" % network)
    faults = []
    if "refused" in out:
        faults.append("the engine refused the network:\n" + out)
    if not re.search(r"Network evaluation: -?\d+ \(side to move\)", out):
        faults.append("eval shows no network score")
    if "Evaluation: network (%s" % network not in out:
        faults.append("bench does not name the network in use")
    if not re.search(r"^bestmove \S+", out, re.M):
        faults.append("no bestmove with the network")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("datagen", "pack", "train", "engine", "work"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    text = os.path.join(args.work, "data.txt")
    print(run([sys.executable, DATA_SCRIPT, "--datagen", args.datagen, "--jobs", str(SHARDS), "--shards", str(SHARDS),
               "--games", str(GAMES_PER_SHARD), "--nodes", str(NODES), "--out", text]), end="")
    packed = os.path.join(args.work, "data.pos")
    print(run([args.pack, "--source", "train smoke data", "--out", packed, text]), end="")
    network = os.path.join(args.work, "smoke.knet")
    checkpoint = os.path.join(args.work, "smoke.ckpt")
    common = [args.train, "--threads", str(THREADS), "--batch", str(BATCH), "--holdout", "0.2",
              "--out", network, "--checkpoint", checkpoint, "--note", "train smoke test", packed]
    first = run(common + ["--epochs", "2"])
    print(first, end="")
    second = run(common + ["--epochs", "3"])
    print(second, end="")
    faults = []
    errors = training_errors(first) + training_errors(second)
    if len(errors) != 3 or not errors[2] < errors[1] < errors[0]:
        faults.append("the error on the positions trained on did not fall epoch by epoch: %s" % errors)
    if "resuming after epoch 2" not in second or "epoch 3:" not in second:
        faults.append("the second run did not resume from the checkpoint")
    with open(network, "rb") as f:
        if b"train smoke data" not in f.read():
            faults.append("the network's provenance does not name its data")
    faults += engine_checks(args.engine, network)
    for fault in faults:
        print("FAIL: " + fault)
    if not faults:
        print("training error %.6f -> %.6f; the engine plays with the network" % (errors[0], errors[-1]))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
