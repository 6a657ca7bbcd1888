#!/usr/bin/env python3
"""The Elo scale of Keldra's strength levels, measured by matches under cutechess-cli.

    python3 tools/calibrate_strength.py [--games 80] [--concurrency 4] [--levels 0 5 10 15 20]
                                        [--engine build/keldra] [--references-only] [--write]

The anchor: Fairy-Max 5.0b (the Debian 12 package) at 10+0.1 from the start position counts as
2000. Every game is played at --tc (10+0.1) from the start position, in colour-swapped pairs;
Keldra uses its opening book, as it does against people.

1. Each reference gets its figure from a match against the engine named in REFERENCES: Sjaak II
   and Fairy-Stockfish at Skill Levels 0 to 8 against Fairy-Max itself; the Skill Levels far above
   or below Fairy-Max, which would win or lose nearly every game against it and so tell nothing
   (Skill Level -5 lost 20 games of 20, -10 all 100), against the reference next to them (their
   errors add up along the chain).
2. Each Keldra level ("Skill Level" L; level 20 is full strength) plays the reference nearest the
   Elo the current table (src/play/skill_calibration.h) expects of it. When its result puts it
   nearer another reference by more than REMATCH_GAP, it plays that one too, and the two figures are
   combined, each weighted by its precision.

Figures: the logistic Elo difference with its 95 % error bar from the trinomial variance
(keldra_tools/elo.py), chained: a level's Elo is its opponent's plus the difference, its error the
root of the sum of the squared errors. Games left out of a score (Fairy-Max's illegal-move claims)
and faults are reported.

Games are kept in build/calibration/ (one set of PGN files per pairing): a rerun plays only the
games a pairing still lacks, so an interrupted calibration goes on where it stopped; delete the
folder (or one pairing's files) to measure afresh, for example after the engine got stronger.
--write puts the levels' table into src/play/skill_calibration.h (the engine's UCI_Elo range and
its interpolation between levels) and into README.md between its calibration markers; rebuild
afterwards.
"""

import argparse
import datetime
import glob
import math
import os
import re
import shlex
import subprocess
import sys
from dataclasses import dataclass, field

from keldra_tools.cutechess import PEER_ENTRIES, read_pgn, tally_games
from keldra_tools.elo import elo_with_error
from keldra_tools.peers import KELDRA, ROOT

ANCHOR_NAME = "Fairy-Max"
ANCHOR_ELO = 2000
DEFAULT_GAMES = 80
DEFAULT_TC = "10+0.1"
DEFAULT_LEVELS = (0, 5, 10, 15, 20)
FULL_STRENGTH_LEVEL = 20
REMATCH_GAP = 150  # Elo
CALIBRATION_DIR = os.path.join(ROOT, "build", "calibration")
HEADER = os.path.join(ROOT, "src", "play", "skill_calibration.h")
README = os.path.join(ROOT, "README.md")
README_BEGIN = "<!-- calibration table: written by tools/calibrate_strength.py --write -->"
README_END = "<!-- end of the calibration table -->"
MATCH_TOOL = os.path.join(ROOT, "tools", "engine_match.py")


@dataclass
class Reference:
    """A peer engine at fixed settings (its PGN name: the peer's, then the label), measured against
    `opponent` (the anchor or a reference before it)."""
    program: str
    label: str
    options: list
    opponent: str

    @property
    def name(self):
        return with_label(PEER_ENTRIES[self.program][0], self.label)


def with_label(name, label):
    """A PGN name with engine_match.py's label appended, if any."""
    return f"{name}-{label}" if label else name


def skill(level):
    """Fairy-Stockfish at a Skill Level."""
    return ["fairy-stockfish", f"skill{level}", [f"Skill Level={level}"]]


FAIRY_STOCKFISH = PEER_ENTRIES["fairy-stockfish"][0]
REFERENCES = [
    Reference(*skill(0), ANCHOR_NAME),
    Reference(*skill(4), ANCHOR_NAME),
    Reference("sjaakii", "", [], ANCHOR_NAME),
    Reference(*skill(8), ANCHOR_NAME),
    Reference(*skill(-4), with_label(FAIRY_STOCKFISH, "skill0")),
    Reference(*skill(-8), with_label(FAIRY_STOCKFISH, "skill-4")),
    Reference(*skill(12), with_label(FAIRY_STOCKFISH, "skill8")),
    Reference(*skill(16), with_label(FAIRY_STOCKFISH, "skill12")),
]
ANCHOR = Reference("fairymax", "", [], None)
PLAYERS = {r.name: r for r in [ANCHOR, *REFERENCES]}


@dataclass
class Rating:
    """An Elo figure with its 95 % error and the matches behind it."""
    elo: float
    error: float
    games: int = 0
    matches: list = field(default_factory=list)  # "opponent: +w -l =d" texts


def pairing_files(first, second):
    """The PGN files of a pairing's runs so far."""
    return sorted(glob.glob(os.path.join(CALIBRATION_DIR, f"{first}_vs_{second}.*.pgn")))


def pairing_games(first, second):
    """The games of a pairing played so far."""
    games = []
    for path in pairing_files(first, second):
        with open(path, encoding="utf-8") as f:
            games += read_pgn(f.read())
    return games


def engine_arguments(name, side, engine):
    """engine_match.py's program and settings of one engine: a reference, or a Keldra level."""
    level = keldra_level(name)
    if level is None:
        player = PLAYERS[name]
        label = [f"--name-{side}", player.label] if player.label else []
        return player.program, label + [arg for option in player.options for arg in (f"--option-{side}", option)]
    options = [] if level == FULL_STRENGTH_LEVEL else [f"--option-{side}", f"Skill Level={level}"]
    return engine, [f"--name-{side}", f"level{level}"] + options


def keldra_name(level):
    """The PGN name of a Keldra level."""
    return f"Keldra-level{level}"


def keldra_level(name):
    """The level of a Keldra PGN name, else None."""
    found = re.fullmatch(r"Keldra-level(\d+)", name)
    return int(found.group(1)) if found else None


def play_pairing(first, second, games, args):
    """Plays the games the pairing still lacks (in a new PGN part); its games then."""
    played = pairing_games(first, second)
    missing = games - len(played)
    if missing <= 0:
        return played
    part = len(pairing_files(first, second)) + 1
    pgn = os.path.join(CALIBRATION_DIR, f"{first}_vs_{second}.{part}.pgn")
    program_a, settings_a = engine_arguments(first, "a", args.engine)
    program_b, settings_b = engine_arguments(second, "b", args.engine)
    cmd = [sys.executable, MATCH_TOOL, "play", program_a, program_b, *settings_a, *settings_b,
           "--games", str(missing), "--concurrency", str(args.concurrency), "--tc", args.tc,
           "--openings", "start", "--pgn", pgn]
    print("$ " + " ".join(shlex.quote(word) for word in cmd[1:]), flush=True)
    subprocess.run(cmd, check=False)
    return pairing_games(first, second)


def measure(first, second, games, args):
    """(Elo difference of `first` over `second`, its 95 % error, games scored, the result's text)."""
    tally = tally_games(play_pairing(first, second, games, args), first)
    played = tally.wins + tally.losses + tally.draws
    if not played:
        raise SystemExit(f"{first} vs {second}: no game scored")
    elo, error = elo_with_error(tally.wins, tally.losses, tally.draws)
    text = f"{second}: +{tally.wins} -{tally.losses} ={tally.draws}"
    if tally.left_out:
        text += " (left out: " + ", ".join(f"{n} {why}" for why, n in sorted(tally.left_out.items())) + ")"
    if tally.faults:
        text += " (faults: " + ", ".join(f"{e} {k} x{n}" for (e, k), n in sorted(tally.faults.items())) + ")"
    return elo, error, played, text


def chained(opponent, elo, error, games, text):
    """The rating of a player from its result against a rated opponent."""
    return Rating(opponent.elo + elo, math.hypot(opponent.error, error), games, [text])


def combined(ratings):
    """Several figures of one player, each weighted by its precision."""
    finite = [r for r in ratings if math.isfinite(r.error) and r.error > 0]
    if not finite:
        return ratings[-1]
    weights = [1 / r.error ** 2 for r in finite]
    elo = sum(w * r.elo for w, r in zip(weights, finite)) / sum(weights)
    return Rating(elo, 1 / math.sqrt(sum(weights)), sum(r.games for r in ratings),
                  [m for r in ratings for m in r.matches])


def rate_references(args):
    """The anchor's and every reference's rating."""
    ratings = {ANCHOR_NAME: Rating(ANCHOR_ELO, 0.0)}
    for reference in REFERENCES:
        result = measure(reference.name, reference.opponent, args.games, args)
        ratings[reference.name] = chained(ratings[reference.opponent], *result)
        print_rating(reference.name, ratings[reference.name])
    return ratings


def expected_elo(level):
    """The Elo the engine's current table gives a level (interpolated), None without a table."""
    points = read_header_points()
    if not points:
        return None
    if level <= points[0][0]:
        return points[0][1]
    for (l0, e0), (l1, e1) in zip(points, points[1:]):
        if level <= l1:
            return e0 + (e1 - e0) * (level - l0) / (l1 - l0)
    return points[-1][1]


def read_header_points():
    """The (level, Elo) pairs of src/play/skill_calibration.h."""
    with open(HEADER, encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("SKILL_CALIBRATION[] = {"):]
    return [(int(level), int(elo)) for level, elo in re.findall(r"\{(-?\d+), (-?\d+)\}", table[:table.index("};")])]


def nearest_reference(ratings, elo, exclude=()):
    """The reference (the anchor among them) whose Elo is nearest `elo`."""
    names = [name for name in PLAYERS if name not in exclude]
    return min(names, key=lambda name: abs(ratings[name].elo - elo))


def rate_level(level, ratings, args):
    """A Keldra level's rating, from one or two references."""
    name = keldra_name(level)
    guess = expected_elo(level) or ANCHOR_ELO
    opponent = nearest_reference(ratings, guess)
    found = [chained(ratings[opponent], *measure(name, opponent, args.games, args))]
    second = nearest_reference(ratings, found[0].elo, exclude={opponent})
    if abs(ratings[second].elo - found[0].elo) + REMATCH_GAP < abs(ratings[opponent].elo - found[0].elo):
        found.append(chained(ratings[second], *measure(name, second, args.games, args)))
    return combined(found)


def print_rating(name, rating):
    """One line of a rating."""
    print(f"{name}: {rating.elo:.0f} +/- {rating.error:.0f} ({rating.games} games; {'; '.join(rating.matches)})",
          flush=True)


def monotone(levels, ratings):
    """The levels' Elo made to rise with the level (pooling neighbours that do not, by precision), whole."""
    blocks = []  # [weighted sum, weight, levels]
    for level in levels:
        r = ratings[keldra_name(level)]
        weight = 1 / max(r.error, 1.0) ** 2 if math.isfinite(r.error) else 1e-6
        blocks.append([r.elo * weight, weight, [level]])
        while len(blocks) > 1 and blocks[-2][0] / blocks[-2][1] >= blocks[-1][0] / blocks[-1][1]:
            total, weight, members = blocks.pop()
            blocks[-1][0] += total
            blocks[-1][1] += weight
            blocks[-1][2] += members
    points, last = [], None
    for total, weight, members in blocks:
        for level in members:
            elo = round(total / weight)
            elo = elo if last is None or elo > last else last + 1
            points.append((level, elo))
            last = elo
    return points


def build_description(engine):
    """The commit of the build measured, marked when the tree differed from it."""
    def git(*words):
        return subprocess.run(["git", "-C", ROOT, *words], capture_output=True, text=True).stdout.strip()
    commit = git("rev-parse", "--short", "HEAD") or "unknown"
    dirty = " with uncommitted changes" if git("status", "--porcelain", "--untracked-files=no") else ""
    return f"{os.path.relpath(engine, ROOT)} at commit {commit}{dirty}"


def write_header(points, args, provenance):
    """src/play/skill_calibration.h with the levels' table."""
    rows = ", ".join(f"{{{level}, {elo}}}" for level, elo in points)
    text = f"""// The strength levels' Elo on the scale where Fairy-Max 5.0b at 10+0.1 from the start position is
// 2000, as measured by matches; written by tools/calibrate_strength.py --write (make calibrate).
// Provenance: {provenance}.
#pragma once

namespace play {{

// A level and its measured Elo; levels in rising order, Elo rising with them.
struct skill_point {{
    int level;
    int elo;
}};

inline constexpr skill_point SKILL_CALIBRATION[] = {{
    {rows},
}};
inline constexpr int SKILL_CALIBRATION_POINTS = sizeof SKILL_CALIBRATION / sizeof SKILL_CALIBRATION[0];

}}  // namespace play
"""
    with open(HEADER, "w", encoding="utf-8") as f:
        f.write(text)


def table_lines(levels, ratings, points, provenance):
    """The README's calibration table in Markdown."""
    lines = [f"Measured {provenance}.", "",
             "| player | Elo | 95 % error | games | matches |", "|---|---|---|---|---|",
             f"| {ANCHOR_NAME} (anchor) | {ANCHOR_ELO} | 0 | | |"]
    for reference in REFERENCES:
        r = ratings[reference.name]
        lines.append(f"| {reference.name} | {r.elo:.0f} | {r.error:.0f} | {r.games} | {'; '.join(r.matches)} |")
    table_elo = dict(points)
    for level in levels:
        r = ratings[keldra_name(level)]
        shown = f"{r.elo:.0f}" + (f" (table: {table_elo[level]})" if table_elo[level] != round(r.elo) else "")
        lines.append(f"| Keldra Skill Level {level} | {shown} | {r.error:.0f} | {r.games} | {'; '.join(r.matches)} |")
    return lines


def write_readme(lines):
    """The calibration table into README.md between its markers."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    begin, end = text.index(README_BEGIN) + len(README_BEGIN), text.index(README_END)
    with open(README, "w", encoding="utf-8") as f:
        f.write(text[:begin] + "\n" + "\n".join(lines) + "\n" + text[end:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n".join(__doc__.splitlines()[1:]))
    parser.add_argument("--engine", default=KELDRA, help="the Keldra build to calibrate")
    parser.add_argument("--games", type=int, default=DEFAULT_GAMES, help="games per pairing")
    parser.add_argument("--concurrency", type=int, default=4)
    parser.add_argument("--tc", default=DEFAULT_TC)
    parser.add_argument("--levels", type=int, nargs="+", default=list(DEFAULT_LEVELS))
    parser.add_argument("--references-only", action="store_true", help="rate the references and stop")
    parser.add_argument("--write", action="store_true", help="write the header and the README table")
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    os.makedirs(CALIBRATION_DIR, exist_ok=True)
    ratings = rate_references(args)
    if args.references_only:
        return 0
    levels = sorted(set(args.levels))
    for level in levels:
        ratings[keldra_name(level)] = rate_level(level, ratings, args)
        print_rating(keldra_name(level), ratings[keldra_name(level)])
    points = monotone(levels, ratings)
    games = sum(r.games for name, r in ratings.items() if name != ANCHOR_NAME)
    provenance = (f"{datetime.date.today().isoformat()}, {build_description(args.engine)}, {games} games at "
                  f"{args.tc} from the start position, concurrency {args.concurrency}")
    lines = table_lines(levels, ratings, points, provenance)
    print("\n".join(lines))
    if args.write:
        write_header(points, args, provenance)
        write_readme(lines)
        print(f"written: {os.path.relpath(HEADER, ROOT)}, README.md; rebuild the engine")
    return 0


if __name__ == "__main__":
    sys.exit(main())
