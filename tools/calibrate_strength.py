#!/usr/bin/env python3
"""The Elo scale of Keldra's strength levels, measured by matches under cutechess-cli.

    python3 tools/calibrate_strength.py [--games 80] [--reference-games N] [--concurrency 4]
                                        [--levels 0 6 9 ... 17] [--engine build/keldra]
                                        [--references-only] [--write]

The anchor: Fairy-Max 5.0b (the Debian 12 package) at 10+0.1 from the start position counts as
2000. Every game is played at --tc (10+0.1) from the start position, in colour-swapped pairs;
Keldra uses its opening book, as it does against people.

1. The references play the matches of REFERENCE_MATCHES: Sjaak II and Fairy-Stockfish at Skill
   Levels 2 to 6 against Fairy-Max itself, and each Skill Level against its neighbours from -4 up
   to 12 (two levels apart, or one where two apart already win nearly every game: 6 against 8 went
   6 to 53), and 16 against 12. Skill Levels further apart tell little (0 against 4 went 8 to 72).
   Their ratings are fitted to all these games at once, with Fairy-Max held at 2000.
2. Each Keldra level ("Skill Level" L; level 20 is full strength) plays the references an earlier
   run chose for it (topped up to --games), or else the reference nearest the Elo the current table
   (src/play/skill_calibration.h) expects of it. While its rating so far puts it nearer another
   reference, by more than REMATCH_GAP, than every one it played, it plays that one too
   (MAX_OPPONENTS at most). Its rating is fitted to all its games, the references' ratings held.

The fit: the logistic Elo model (expected score 1 / (1 + 10^(-d/400))) at its maximum likelihood, a
draw counting half a point, each pairing given one drawn game more so that a result of 100 % still
has a finite figure. The 95 % error bar comes from the curvature of the likelihood; a level's bar
adds in quadrature the bars of the references it played, weighted as they weigh in its fit. Games
left out of a score (Fairy-Max's illegal-move claims) and faults are reported.

Games are kept in build/calibration/ (one set of PGN files per pairing): a rerun plays only the
games a pairing still lacks, so an interrupted calibration goes on where it stopped; delete the
folder (or one pairing's files) to measure afresh, for example the Keldra levels after the engine
got stronger. Calibrate a copy of the binary (--engine), not the build folder's, when you go on
building meanwhile. --write puts the levels' table into src/play/skill_calibration.h (the engine's
UCI_Elo range and its interpolation between levels) and adds the whole table, with the command
that measured it, as the newest entry of doc/results.md; rebuild afterwards.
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
from keldra_tools.peers import KELDRA, ROOT

ANCHOR_ELO = 2000
DEFAULT_GAMES = 80
DEFAULT_TC = "10+0.1"
DEFAULT_LEVELS = (0, 6, 9, 11, 12, 13, 14, 15, 16, 17)
FULL_STRENGTH_LEVEL = 20
REMATCH_GAP = 150  # Elo
MAX_OPPONENTS = 3
CALIBRATION_DIR = os.path.join(ROOT, "build", "calibration")
HEADER = os.path.join(ROOT, "src", "play", "skill_calibration.h")
RESULTS = os.path.join(ROOT, "doc", "results.md")
# The line of doc/results.md below which the newest entry goes.
NEWEST_MARK = "<!-- newest first: each measurement adds its entry below this line -->"
MATCH_TOOL = os.path.join(ROOT, "tools", "engine_match.py")
ELO_SCALE = 400.0
SLOPE = math.log(10) / ELO_SCALE  # of the log-likelihood per Elo
Z_95 = 1.959964
FIT_STEPS = 200
FIT_TOLERANCE = 1e-6  # Elo
PRIOR_DRAWS = 1
LINE_WIDTH = 120  # of the C++ sources


@dataclass(frozen=True)
class Player:
    """A peer engine at fixed settings; its PGN name is the peer's, then the label."""
    program: str
    label: str
    options: tuple = ()

    @property
    def name(self):
        base = PEER_ENTRIES[self.program][0]
        return f"{base}-{self.label}" if self.label else base


def skill(level):
    """Fairy-Stockfish at a Skill Level."""
    return Player("fairy-stockfish", f"skill{level}", (f"Skill Level={level}",))


ANCHOR = Player("fairymax", "")
SJAAK = Player("sjaakii", "")
REFERENCE_PLAYERS = [skill(-4), skill(-2), skill(0), skill(2), skill(3), skill(4), SJAAK, skill(6), skill(7), skill(8),
                     skill(9), skill(10), skill(12), skill(16)]
PLAYERS = {p.name: p for p in [ANCHOR, *REFERENCE_PLAYERS]}
# Neighbours two Skill Levels apart, or one where two already win nearly every game (6 against 8 went
# 53 to 6), so that no pairing is so one-sided that it tells little.
REFERENCE_MATCHES = [(skill(2), ANCHOR), (skill(4), ANCHOR), (SJAAK, ANCHOR), (skill(6), ANCHOR),
                     (skill(0), skill(2)), (skill(-2), skill(0)), (skill(-4), skill(-2)), (skill(8), skill(6)),
                     (skill(10), skill(8)), (skill(12), skill(10)), (skill(16), skill(12)),
                     (skill(7), skill(6)), (skill(8), skill(7)), (skill(3), ANCHOR), (skill(3), skill(2)),
                     (skill(9), skill(8)), (skill(10), skill(9))]


@dataclass
class Result:
    """The games of one pairing, from the first player's side."""
    first: str
    second: str
    wins: int
    losses: int
    draws: int
    notes: str = ""  # games left out, faults

    @property
    def games(self):
        return self.wins + self.losses + self.draws

    def seen_by(self, name):
        """The result as `name` scored it, with the opponent."""
        wins, losses, other = (self.wins, self.losses, self.second) if name == self.first else \
            (self.losses, self.wins, self.first)
        return f"{other}: +{wins} -{losses} ={self.draws}{self.notes}"


@dataclass
class Rating:
    """An Elo figure with its 95 % error and the results behind it."""
    elo: float
    error: float
    games: int = 0
    matches: list = field(default_factory=list)


def keldra_name(level):
    """The PGN name of a Keldra level."""
    return f"Keldra-level{level}"


def keldra_level(name):
    """The level of a Keldra PGN name, else None."""
    found = re.fullmatch(r"Keldra-level(\d+)", name)
    return int(found.group(1)) if found else None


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


def shown_command(words):
    """A Python tool's command line as a shell takes it in the checkout: absolute paths made relative."""
    return "python3 " + " ".join(shlex.quote(os.path.relpath(w, ROOT) if os.path.isabs(w) else w) for w in words)


def play_pairing(first, second, games, args):
    """Plays the games the pairing still lacks (in a new PGN part); its games then."""
    missing = games - len(pairing_games(first, second))
    if missing > 0:
        part = len(pairing_files(first, second)) + 1
        pgn = os.path.join(CALIBRATION_DIR, f"{first}_vs_{second}.{part}.pgn")
        program_a, settings_a = engine_arguments(first, "a", args.engine)
        program_b, settings_b = engine_arguments(second, "b", args.engine)
        cmd = [sys.executable, MATCH_TOOL, "play", program_a, program_b, *settings_a, *settings_b,
               "--games", str(missing), "--concurrency", str(args.concurrency), "--tc", args.tc,
               "--openings", "start", "--pgn", pgn]
        print("$ " + shown_command(cmd[1:]), flush=True)
        subprocess.run(cmd, check=False)
    return pairing_games(first, second)


def measure(first, second, games, args):
    """The result of a pairing once the games it still lacks are played."""
    tally = tally_games(play_pairing(first, second, games, args), first)
    notes = "".join(f", {n} left out ({why})" for why, n in sorted(tally.left_out.items()))
    notes += "".join(f", {engine} {kind} x{n}" for (engine, kind), n in sorted(tally.faults.items()))
    result = Result(first, second, tally.wins, tally.losses, tally.draws, notes)
    if result.games == 0:
        raise SystemExit(f"{first} vs {second}: no game scored")
    return result


def expected_score(difference):
    """The logistic expected score at an Elo difference."""
    return 1 / (1 + 10 ** (-difference / ELO_SCALE))


def fit(results, held, free):
    """The maximum-likelihood Elo of the `free` players with the `held` ones fixed: {name: (Elo,
    variance, {opponent: its weight in the fit})}."""
    index = {name: i for i, name in enumerate(free)}
    elo = [float(ANCHOR_ELO)] * len(free)

    def rating(name):
        return elo[index[name]] if name in index else held[name]

    known = set(index) | set(held)
    pairs = [(r.first, r.second, r.wins + (r.draws + PRIOR_DRAWS) / 2, r.games + PRIOR_DRAWS) for r in results
             if {r.first, r.second} <= known and {r.first, r.second} & set(index)]
    for _ in range(FIT_STEPS):
        gradient = [0.0] * len(free)
        curvature = [[0.0] * len(free) for _ in free]
        for a, b, points, games in pairs:
            p = expected_score(rating(a) - rating(b))
            g = SLOPE * (points - games * p)
            h = SLOPE ** 2 * games * p * (1 - p)
            for name, sign in ((a, 1), (b, -1)):
                if name in index:
                    gradient[index[name]] += sign * g
                    curvature[index[name]][index[name]] += h
            if a in index and b in index:
                curvature[index[a]][index[b]] -= h
                curvature[index[b]][index[a]] -= h
        step = solve(curvature, gradient)
        for i, d in enumerate(step):
            elo[i] += max(-ELO_SCALE, min(ELO_SCALE, d))
        if max(map(abs, step), default=0) < FIT_TOLERANCE:
            break
    covariance = [solve(curvature, [float(i == j) for i in range(len(free))]) for j in range(len(free))]
    fitted = {}
    for name, i in index.items():
        weights = {}
        for a, b, _, games in pairs:
            if name in (a, b):
                p = expected_score(rating(a) - rating(b))
                other = b if name == a else a
                weights[other] = weights.get(other, 0.0) + games * p * (1 - p)
        total = sum(weights.values())
        fitted[name] = (elo[i], covariance[i][i], {o: w / total for o, w in weights.items()})
    return fitted


def solve(matrix, vector):
    """x with matrix x = vector, by Gaussian elimination with pivoting (the matrix is positive definite)."""
    n = len(vector)
    rows = [list(row) + [v] for row, v in zip(matrix, vector)]
    for c in range(n):
        pivot = max(range(c, n), key=lambda r: abs(rows[r][c]))
        rows[c], rows[pivot] = rows[pivot], rows[c]
        for r in range(n):
            if r != c:
                factor = rows[r][c] / rows[c][c]
                rows[r] = [x - factor * y for x, y in zip(rows[r], rows[c])]
    return [rows[i][n] / rows[i][i] for i in range(n)]


def rate_references(args):
    """The references' ratings, fitted to their matches with the anchor held."""
    results = [measure(a.name, b.name, args.reference_games or args.games, args) for a, b in REFERENCE_MATCHES]
    names = [p.name for p in REFERENCE_PLAYERS]
    fitted = fit(results, {ANCHOR.name: ANCHOR_ELO}, names)
    ratings = {ANCHOR.name: Rating(ANCHOR_ELO, 0.0)}
    for name in [ANCHOR.name, *names]:
        played = [r for r in results if name in (r.first, r.second)]
        elo, variance, _ = fitted.get(name, (ANCHOR_ELO, 0.0, {}))
        ratings[name] = Rating(elo, Z_95 * math.sqrt(variance), sum(r.games for r in played),
                               [r.seen_by(name) for r in played])
        print_rating(name, ratings[name])
    return ratings


def expected_elo(level):
    """The Elo the engine's current table gives a level (interpolated)."""
    points = read_header_points()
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
    return min((name for name in PLAYERS if name not in exclude), key=lambda name: abs(ratings[name].elo - elo))


def rate_level(level, ratings, args):
    """A Keldra level's rating from its games against up to MAX_OPPONENTS references, theirs held:
    first those it played in earlier runs (their pairings topped up to --games), then, while the
    reference nearest its rating so far (at first the Elo expected) is nearer by more than
    REMATCH_GAP than every one played, that one too. So a rerun after new references were added
    plays a level again only where a new reference is much nearer."""
    name = keldra_name(level)
    played = [o for o in PLAYERS if pairing_files(name, o)]
    results = [measure(name, o, args.games, args) for o in played]
    rating = level_rating(name, results, ratings) if results else None
    estimate = rating.elo if rating else expected_elo(level)
    while len(played) < MAX_OPPONENTS:
        opponent = nearest_reference(ratings, estimate, exclude=set(played))
        nearest_played = min((abs(ratings[o].elo - estimate) for o in played), default=math.inf)
        if abs(ratings[opponent].elo - estimate) + REMATCH_GAP >= nearest_played:
            break
        played.append(opponent)
        results.append(measure(name, opponent, args.games, args))
        rating = level_rating(name, results, ratings)
        estimate = rating.elo
    return rating


def level_rating(name, results, ratings):
    """A level's rating fitted to its results, the references held; their errors carried over."""
    elo, variance, weights = fit(results, {n: r.elo for n, r in ratings.items()}, [name])[name]
    carried = sum((w * ratings[o].error / Z_95) ** 2 for o, w in weights.items())
    return Rating(elo, Z_95 * math.sqrt(variance + carried), sum(r.games for r in results),
                  [r.seen_by(name) for r in results])


def print_rating(name, rating):
    """One line of a rating."""
    print(f"{name}: {rating.elo:.0f} +/- {rating.error:.0f} ({rating.games} games; {'; '.join(rating.matches)})",
          flush=True)


def monotone(levels, ratings):
    """The levels' Elo made to rise with the level (neighbours that do not are pooled, by precision), whole."""
    blocks = []  # [precision-weighted sum, precision, levels]
    for level in levels:
        r = ratings[keldra_name(level)]
        weight = 1 / max(r.error, 1.0) ** 2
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


def build_description():
    """The commit of the tree now, marked when it differs from it (the build measured, unless
    --build names another)."""
    def git(*words):
        return subprocess.run(["git", "-C", ROOT, *words], capture_output=True, text=True).stdout.strip()
    commit = git("rev-parse", "--short", "HEAD") or "unknown"
    dirty = " with uncommitted changes" if git("status", "--porcelain", "--untracked-files=no") else ""
    return f"Keldra at commit {commit}{dirty}"


def wrapped(items, indent, width=LINE_WIDTH):
    """Items joined by blanks on lines of at most `width` columns, each line indented."""
    lines, line = [], ""
    for item in items:
        if line and len(indent) + len(line) + 1 + len(item) > width:
            lines.append(indent + line)
            line = ""
        line = f"{line} {item}" if line else item
    return "\n".join(lines + [indent + line])


def write_header(points, provenance):
    """src/play/skill_calibration.h with the levels' table."""
    rows = wrapped([f"{{{level}, {elo}}}," for level, elo in points], "    ")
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
{rows}
}};
inline constexpr int SKILL_CALIBRATION_POINTS = sizeof SKILL_CALIBRATION / sizeof SKILL_CALIBRATION[0];

}}  // namespace play
"""
    with open(HEADER, "w", encoding="utf-8") as f:
        f.write(text)


def table_lines(levels, ratings, points, provenance):
    """The calibration table in Markdown."""
    lines = [f"Measured {provenance}.", "",
             "| player | Elo | 95 % error | games | results (wins, losses, draws) |", "|---|---|---|---|---|"]
    for player in [ANCHOR, *REFERENCE_PLAYERS]:
        r = ratings[player.name]
        anchor = " (anchor)" if player == ANCHOR else ""
        lines.append(f"| {player.name}{anchor} | {r.elo:.0f} | {r.error:.0f} | {r.games} | {'; '.join(r.matches)} |")
    table_elo = dict(points)
    for level in levels:
        r = ratings[keldra_name(level)]
        shown = f"{r.elo:.0f}" + (f" (table: {table_elo[level]})" if table_elo[level] != round(r.elo) else "")
        lines.append(f"| **Keldra, Skill Level {level}** | {shown} | {r.error:.0f} | {r.games} | "
                     f"{'; '.join(r.matches)} |")
    return lines


def results_entry(build, lines, command):
    """The entry of doc/results.md for a calibration: a heading naming the build, the table and the
    command that measured it."""
    return [f"## Strength levels: {build}", "", *lines, "", "    " + command]


def with_newest_entry(text, entry):
    """doc/results.md's text with an entry added above all the others."""
    at = text.index(NEWEST_MARK) + len(NEWEST_MARK)
    return text[:at] + "\n\n" + "\n".join(entry) + text[at:]


def write_results(entry):
    """The entry into doc/results.md as its newest."""
    with open(RESULTS, encoding="utf-8") as f:
        text = f.read()
    with open(RESULTS, "w", encoding="utf-8") as f:
        f.write(with_newest_entry(text, entry))




def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n".join(__doc__.splitlines()[1:]))
    parser.add_argument("--engine", default=KELDRA, help="the Keldra build to calibrate")
    parser.add_argument("--games", type=int, default=DEFAULT_GAMES, help="games per pairing")
    parser.add_argument("--reference-games", type=int, help="games per pairing of two references (default: --games)")
    parser.add_argument("--concurrency", type=int, default=4)
    parser.add_argument("--tc", default=DEFAULT_TC)
    parser.add_argument("--levels", type=int, nargs="+", default=list(DEFAULT_LEVELS))
    parser.add_argument("--references-only", action="store_true", help="rate the references and stop")
    parser.add_argument("--write", action="store_true", help="write the header and the newest entry of doc/results.md")
    parser.add_argument("--build", help="what the engine is, for the provenance (default: the commit of the tree)")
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
    games = sum(len(pairing_games(a.name, b.name)) for a, b in REFERENCE_MATCHES) + \
        sum(ratings[keldra_name(level)].games for level in levels)
    build = args.build or build_description()
    provenance = (f"{datetime.date.today().isoformat()}, {build}, {games} games at "
                  f"{args.tc} from the start position, concurrency {args.concurrency}")
    lines = table_lines(levels, ratings, points, provenance)
    print("\n".join(lines))
    if args.write:
        write_header(points, provenance)
        write_results(results_entry(build, lines, shown_command(sys.argv)))
        print(f"written: {os.path.relpath(HEADER, ROOT)}, {os.path.relpath(RESULTS, ROOT)}; rebuild the engine")
    return 0


if __name__ == "__main__":
    sys.exit(main())
