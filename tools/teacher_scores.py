#!/usr/bin/env python3
"""A teacher's scores for the training data: every position of the data files searched by
Fairy-Stockfish to a fixed depth, its score (White's view) written in place of the score the
generator stored.

    python3 tools/teacher_scores.py --out FILE [--depth 5] [--jobs N] DATA_FILE...

The lines keep their order, FEN and result, and the comment lines (the shards' provenance) stay.
The lines go in runs of BATCH_LINES, each searched in order by one engine from a cleared table
(Hash TEACHER_HASH_MIB): the positions of a run come from the same few games, so what the table
keeps from one to the next makes the later searches deeper for the same depth. A line's score thus
depends on the lines before it in its run, never on --jobs. A mate is written as +/- MATE_CP. `keldra-tune --score-weight W`
then mixes the teacher's expected result into the label, on the scale it fits to the teacher's
scores against the results. --jobs (default: the cores available) engines run side by side.
"""
import argparse
import os
import sys
import time

from keldra_tools.pool import Pool
from keldra_tools.uci_client import FairyStockfish

MATE_CP = 3000  # a mate's score, beyond every score the evaluation gives
BATCH_LINES = 2000  # positions a worker takes at a time
TEACHER_HASH_MIB = 16


def teacher_score(fairy, fen, depth):
    """Fairy-Stockfish's score of the position in centipawns, White's view; None without one."""
    fairy.set_position(fen)
    _, lines = fairy.search(depth)
    line = lines.get(1)
    if line is None:
        return None
    score = line.score if line.score_kind == "cp" else (MATE_CP if line.score > 0 else -MATE_CP)
    return -score if fen.split()[1] == "b" else score


def relabel(fairy, batch, depth):
    """The batch's lines with the teacher's scores, searched from a cleared table, and how many kept
    their own (no score given)."""
    fairy.new_game()
    out, kept = [], 0
    for line in batch:
        if line.startswith("#"):
            out.append(line)
            continue
        fen, result, own = (field.strip() for field in line.split("|"))
        score = teacher_score(fairy, fen, depth)
        if score is None:
            kept += 1
            score = own
        out.append(f"{fen} | {result} | {score}\n")
    return out, kept


def batches(paths):
    """The lines of the files, in runs of BATCH_LINES."""
    batch = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                batch.append(line)
                if len(batch) == BATCH_LINES:
                    yield batch
                    batch = []
    if batch:
        yield batch


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", required=True)
    parser.add_argument("--depth", type=int, default=5)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("data", nargs="+")
    args = parser.parse_args()
    start = time.monotonic()
    pool = Pool(lambda: FairyStockfish(options=[("Hash", TEACHER_HASH_MIB)]), args.jobs)
    positions = kept = 0
    try:
        with open(args.out + ".part", "w", encoding="utf-8") as out:
            work = list(batches(args.data))
            for lines, own in pool.map(lambda fairy, batch: relabel(fairy, batch, args.depth), work):
                out.writelines(lines)
                positions += sum(1 for line in lines if not line.startswith("#"))
                kept += own
    finally:
        pool.close()
    os.replace(args.out + ".part", args.out)
    seconds = time.monotonic() - start
    print(f"{positions} positions scored by Fairy-Stockfish at depth {args.depth} in {seconds:.0f} s with "
          f"{args.jobs} engines ({positions / max(seconds, 1e-9):.0f} a second); {kept} without a score kept "
          f"their own: {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
