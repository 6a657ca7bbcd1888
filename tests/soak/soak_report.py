"""The soak's report: a line a game, the PGN of every game, the log of a faulty one, the summary."""

import os
import re

from soak_games import FAIRY, KELDRA

FAULT_KINDS = ("crash", "illegal", "hang", "time", "protocol")
FAULT_NAMES = {"crash": "crashes", "illegal": "illegal moves", "hang": "hangs",
               "time": "losses on time", "protocol": "protocol errors"}


def game_line(rec):
    """The line printed for a finished game, with its faults and notes below it."""
    color = "white" if rec.keldra_white else "black"
    score = {"win": "W", "draw": "D", "loss": "L"}[rec.keldra_score()] if rec.scored() else "-"
    clock = f"{rec.keldra_low_clock:5.2f}" if rec.keldra_low_clock is not None else "    -"
    text = (f"{rec.number:4d}  K={color:5s}  {rec.result:7s} {score}  {len(rec.moves):3d} plies  "
            f"K low clock {clock} s  {rec.seconds:5.1f} s  {rec.reason}")
    for engine, kind, message in rec.faults:
        text += f"\n      FAULT {engine} {kind}: {message}"
    for note in rec.notes:
        text += f"\n      note: {note}"
    return text


def pgn_tags(rec):
    """The PGN tag lines of a game, up to its result."""
    return (f'[Event "Keldra soak"]\n[Round "{rec.number}"]\n[White "{rec.white}"]\n'
            f'[Black "{rec.black}"]\n[Variant "gothic"]\n[Result "{rec.result}"]\n')


def write_log(log_dir, rec):
    """Writes a faulty game's moves, faults, standard error and whole exchange; returns the path."""
    path = os.path.join(log_dir, f"game-{rec.number:03d}.pgn")
    with open(path, "w") as f:
        f.write(pgn_tags(rec) + "\n")
        for engine, kind, message in rec.faults:
            f.write(f"{{FAULT {engine} {kind}: {message}}}\n")
        f.write(f"{rec.movetext()} {{{rec.reason}}} {rec.result}\n\n")
        f.write("; moves as one line: " + " ".join(rec.moves) + "\n")
        for name, text in rec.stderr.items():
            if text:
                f.write(f"\n; standard error of {name}:\n")
                f.write("".join(f"; {line}\n" for line in text.splitlines()))
        f.write("\n; the exchange (seconds since the game started; '<' sent, '>' received):\n")
        f.write("".join(f"; {line}\n" for line in rec.transcript))
    return path


def append_pgn(path, rec):
    """Adds a game to the PGN file of all games."""
    with open(path, "a") as f:
        f.write(pgn_tags(rec) + f'[Termination "{rec.reason}"]\n\n{rec.movetext()} {rec.result}\n\n')


def summary(records, seconds, args):
    """(the summary text, the number of Keldra's faults)."""
    counts = {name: {kind: 0 for kind in FAULT_KINDS} for name in (KELDRA, FAIRY)}
    for rec in records:
        for engine, kind, _ in rec.faults:
            counts[engine][kind] += 1
    scored = [r for r in records if r.scored()]
    score = {k: sum(1 for r in scored if r.keldra_score() == k) for k in ("win", "draw", "loss")}
    points = score["win"] + score["draw"] / 2
    reasons = {}
    for rec in records:
        key = re.sub(r"Ply cap of \d+ reached", "ply cap", rec.reason)
        key = key.split(":")[0]
        reasons[key] = reasons.get(key, 0) + 1
    lows = [r.keldra_low_clock for r in records if r.keldra_low_clock is not None]
    longest = max((r.keldra_longest_move for r in records), default=0.0)

    lines = [
        "",
        f"Soak: Keldra vs Fairy-Max, {len(records)} games, {args.jobs} at a time, "
        f"{seconds:.0f} s wall time",
        f"  control: Keldra {args.keldra_time / 100:g} s, Fairy-Max {args.fairy_time / 100:g} s, "
        f"+{args.increment / 100:g} s a move; ply cap {args.ply_cap}; "
        f"{'book in ' + args.books if args.books else 'no book'}",
        "",
        f"  {'games played':24s} {len(records):6d}",
        f"  {'Keldra wins':24s} {score['win']:6d}",
        f"  {'Keldra draws':24s} {score['draw']:6d}",
        f"  {'Keldra losses':24s} {score['loss']:6d}",
        f"  {'unscored (aborted)':24s} {len(records) - len(scored):6d}",
        f"  {'Keldra score':24s} {points:6g} / {len(scored)}"
        + (f" ({100 * points / len(scored):.1f}%)" if scored else ""),
        "",
        f"  {'faults':24s} {KELDRA:>8s} {FAIRY:>10s}",
    ]
    for kind in FAULT_KINDS:
        lines.append(f"  {FAULT_NAMES[kind]:24s} {counts[KELDRA][kind]:8d} {counts[FAIRY][kind]:10d}")
    lines.append("")
    lines.append("  game ends: " + ", ".join(f"{k} {v}" for k, v in sorted(
        reasons.items(), key=lambda kv: -kv[1])))
    if lows:
        lines.append(f"  Keldra's clock: lowest {min(lows):.2f} s before a move, longest move "
                     f"{longest:.2f} s")
    return "\n".join(lines), sum(counts[KELDRA].values())
