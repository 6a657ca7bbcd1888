#!/usr/bin/env python3
"""Matches of engines under cutechess-cli, summed up as score, Elo, LOS, SPRT and faults.

    python3 tools/engine_match.py play A B [--games 100 | --sprt ELO0 ELO1 [ALPHA BETA]] [options]
    python3 tools/engine_match.py merge RUN.pgn... [--player NAME] [--sprt ELO0 ELO1 [ALPHA BETA]]
    python3 tools/engine_match.py check [--quick] [--games 20] [--tc 10+0.1] [--engine build/keldra]
                                        [--variants gothic,capablanca] [--opponents fairymax,fairy-stockfish]

play: A and B are each a Keldra build given by its path (build/keldra, old/keldra) or one of
the peers fairy-stockfish, fairymax, sjaakii. Per engine, with -a for A and -b for B:
--option-a NAME=VALUE (repeatable; UCI or xboard option, e.g. Search=classic, "Skill Level=5"),
--tc-a 10+0.1 (else the shared --tc, default 10+0.1), --nodes-a N, --depth-a N (a fixed limit a
move; the clock is then off unless a tc is given), --name-a LABEL (appended to the engine's name:
Keldra-LABEL). Two Keldra builds without labels are named after the innermost folders in which
their paths differ (build/keldra and old/keldra: Keldra-build, Keldra-old; one/build/keldra and
two/build/keldra: Keldra-one, Keldra-two), one build twice Keldra-A and Keldra-B, so the PGN tells
them apart.

Games are played in pairs from the same opening with colours swapped (-games 2 -rounds N/2
-repeat), drawn at random (-srand, printed) from the opening suite of the variant,
openings/VARIANT.epd, or --openings FILE (EPD), or --openings start; caparandom games start from
the random arrays cutechess-cli makes unless --openings names a file. When one engine is Fairy-Max,
which misreads set-up positions of this variant, every game starts from the start position, and a
game ended by an illegal-move adjudication is left out of the score (counted apart, and listed as
a fault of the engine that made or claimed the move). -recover restarts a crashed engine.

Games are shortened by adjudication unless --no-adjudication: a draw once both engines have
scored within 10 cp of 0 for 10 moves in a row after move 40 (-draw movenumber=40 movecount=10
score=10), and a loss once the loser has scored below -600 cp and the winner above +600 cp for 4
moves in a row (-resign movecount=4 score=600 twosided=true). --maxmoves N adds cutechess-cli's
draw after N full moves; it is off by default, so games end by the rules.

--sprt makes cutechess-cli stop at its verdict (with --games, default 4000, as the cap; its count
includes any game this tool leaves out). The summary also gives this tool's own ratio over the
games scored (see keldra_tools/elo.py), and merge gives it over all the runs of a match played in
several. The PGN goes to a new file under build/matches/ unless --pgn names it.

The summary: wins, losses, draws of A (in merge: of --player, by default a Keldra), score, the
logistic Elo difference with its 95 % error bar from the trinomial variance of the games, LOS,
the SPRT when asked, the faults per engine (illegal moves, time forfeits, disconnections, stalls)
and cutechess-cli's warnings. The exit status is 1 when cutechess-cli fails or plays fewer games
than asked without an SPRT verdict, 2 for bad arguments or PGN files of different pairings.

check: a Keldra build over UCI against its sparring partners, Fairy-Max and Fairy-Stockfish at Skill
Level 3, in gothic and capablanca, from the start position and without adjudication, one match a
pairing, each into build/cutechess/VARIANT-OPPONENT.pgn (made anew). It fails (exit status 1) when
any game ends in a fault or unscored, cutechess-cli says an engine does not support what the match
asks, or a match does not finish. --quick is the short check CI runs: four games of gothic against
Fairy-Max at 5+0.05.
"""

import argparse
import math
import os
import sys
import time

from keldra_tools.cutechess import (KELDRA_NAME, PEER_ENTRIES, SCORE, SPRT_LINE, MatchPlan,
                                    MixedPairings, keldra_entry, peer_entry, play, read_pgn, tally_games)
from keldra_tools.elo import (DEFAULT_ALPHA, DEFAULT_BETA, elo_with_error, likelihood_of_superiority,
                              score, sprt_bounds, sprt_llr, sprt_verdict)
from keldra_tools.fen import RANDOM_ARRAY_VARIANTS, START_FENS
from keldra_tools.peers import KELDRA, ROOT, have, install_hint, opening_suite, peer_path

DEFAULT_TC = "10+0.1"
DEFAULT_GAMES = 100
SPRT_MAX_GAMES = 4000
UNLIMITED_TC = "inf"
DRAW_ADJUDICATION = ["-draw", "movenumber=40", "movecount=10", "score=10"]
RESIGN_ADJUDICATION = ["-resign", "movecount=4", "score=600", "twosided=true"]
START_POSITION = "start"
MATCH_DIR = os.path.join(ROOT, "build", "matches")
PROGRESS_EVERY = 10  # games between the progress lines printed
SEED_RANGE = 1 << 31
SIDES = ("a", "b")
CHECK_DIR = os.path.join(ROOT, "build", "cutechess")
CHECK_GAMES = 20
CHECK_VARIANTS = ("gothic", "capablanca")
# The check's sparring partners and their settings: Fairy-Max as it is, Fairy-Stockfish weakened.
CHECK_OPPONENTS = {"fairymax": [], "fairy-stockfish": ["option.Skill Level=3"]}
QUICK_GAMES = 4
QUICK_TC = "5+0.05"
UNSUPPORTED = "doesn't support"  # in cutechess-cli's warning that an engine lacks what the match asks


def engine_names(programs, labels):
    """The PGN names of the two engines: base name and label, made distinct when they agree."""
    names = [with_label(base_name(program), label) for program, label in zip(programs, labels)]
    if names[0] != names[1]:
        return names
    folders = None if any(program in PEER_ENTRIES for program in programs) else telling_folders(programs)
    labels = folders or [side.upper() for side in SIDES]
    return [with_label(name, label) for name, label in zip(names, labels)]


def base_name(program):
    """The name an engine has without a label."""
    return PEER_ENTRIES[program][0] if program in PEER_ENTRIES else KELDRA_NAME


def with_label(name, label):
    """A name with a label appended, if any."""
    return f"{name}-{label}" if label else name


def telling_folders(paths):
    """The innermost folders in which the paths of two binaries differ, or None for one path."""
    folders = [os.path.abspath(path).split(os.sep)[-2::-1] for path in paths]  # innermost first
    return next(([a, b] for a, b in zip(*folders) if a != b), None)


def side_settings(args, side):
    """The cutechess-cli settings of engine A or B: its options, time control and limits."""
    settings = [f"option.{option}" for option in getattr(args, f"option_{side}")]
    limits = [f"{kind}={value}" for kind in ("nodes", "depth")
              for value in [getattr(args, f"{kind}_{side}") or getattr(args, kind)] if value]
    control = getattr(args, f"tc_{side}") or args.tc or (UNLIMITED_TC if limits else DEFAULT_TC)
    return settings + limits + [f"tc={control}"]


def engine_entry(program, settings, name):
    """The cutechess-cli engine of a program: a peer's key or a Keldra binary's path."""
    if program in PEER_ENTRIES:
        return peer_entry(program, settings, name)
    return keldra_entry(program, settings, name)


def missing_programs(programs):
    """The programs a match needs that are not there."""
    needed = ["cutechess-cli"] + [program for program in programs if program in PEER_ENTRIES]
    missing = [name for name in needed if not have(peer_path(name))]
    return missing + [program for program in programs if program not in PEER_ENTRIES and not have(program)]


def refusal_of_missing(missing):
    """The line that names the missing programs, with how to provide the peers among them."""
    peers = [name for name in missing if name in PEER_ENTRIES or name == "cutechess-cli"]
    return f"missing: {', '.join(missing)}" + (f" ({install_hint(peers)})" if peers else "")


def adjudication(args):
    """The cutechess-cli adjudication arguments of the match."""
    rules = [] if args.no_adjudication else DRAW_ADJUDICATION + RESIGN_ADJUDICATION
    return rules + (["-maxmoves", str(args.maxmoves)] if args.maxmoves else [])


def sprt_test(values):
    """(elo0, elo1, alpha, beta) of the --sprt values, or None."""
    if not values:
        return None
    return tuple(values) if len(values) == 4 else (*values, DEFAULT_ALPHA, DEFAULT_BETA)


def openings_of(args, programs):
    """The opening file of the match, None for the start position, with a note of why."""
    if "fairymax" in programs:
        return None, "start position (Fairy-Max misreads set-up positions)"
    if args.openings == START_POSITION:
        return None, "start position"
    if args.variant in RANDOM_ARRAY_VARIANTS and not args.openings:
        return None, "cutechess-cli's random arrays"
    path = args.openings or opening_suite(args.variant)
    return path, f"{os.path.relpath(path)} (random pairs, seed {args.seed})"


def default_pgn(names, variant):
    """A new PGN path under build/matches/ for a pairing."""
    stamp = time.strftime("%Y%m%d-%H%M%S")
    return os.path.join(MATCH_DIR, f"{names[0]}_vs_{names[1]}_{variant}_{stamp}.pgn")


def progress_printer(with_sprt):
    """A log that prints cutechess-cli's score every PROGRESS_EVERY games, and its SPRT lines if asked."""
    def progress(line):
        """Prints the line if it is one of those."""
        found = SCORE.match(line)
        if (found and int(found.group(7)) % PROGRESS_EVERY == 0) or (with_sprt and SPRT_LINE.match(line)):
            print("  " + line, flush=True)
    return progress


def signed(value, digits=1):
    """A figure with its sign, inf as such."""
    if not math.isfinite(value):
        return "+inf" if value > 0 else "-inf"
    return f"{value + 0.0:+.{digits}f}"  # + 0.0 turns a negative zero into zero


def summary(tally, sprt=None):
    """The lines of a tally's summary, with the SPRT ratio when an SPRT is given."""
    wins, losses, draws = tally.wins, tally.losses, tally.draws
    games = wins + losses + draws
    lines = [f"{tally.player} vs {tally.opponent} ({tally.variant}): {games} games scored"]
    if games:
        elo, error = elo_with_error(wins, losses, draws)
        lines.append(f"  {tally.player}: +{wins} -{losses} ={draws}  score {100 * score(wins, losses, draws):.1f} %  "
                     f"Elo {signed(elo)} +/- {error:.1f} (95 %, trinomial)  "
                     f"LOS {100 * likelihood_of_superiority(wins, losses):.1f} %")
    for why, count in sorted(tally.left_out.items()):
        lines.append(f"  left out of the score: {count} games, {why}")
    if sprt:
        elo0, elo1, alpha, beta = sprt
        bounds = sprt_bounds(alpha, beta)
        llr = sprt_llr(wins, losses, draws, elo0, elo1)
        lines.append(f"  SPRT elo0 {elo0:g} elo1 {elo1:g} alpha {alpha:g} beta {beta:g}: llr {llr:.3f} "
                     f"in [{bounds[0]:.3f}, {bounds[1]:.3f}], {sprt_verdict(llr, bounds)}")
    faults = [f"{engine}: {kind} x{count}" for (engine, kind), count in sorted(tally.faults.items())]
    lines.append("  faults: " + ("; ".join(faults) if faults else "none"))
    return lines


class Refused(Exception):
    """A match that cannot be played as asked."""


def match_plan(args):
    """(the planned match, a note on its openings) of the play arguments."""
    programs = [args.a, args.b]
    missing = missing_programs(programs)
    if missing:
        raise Refused(refusal_of_missing(missing))
    names = engine_names(programs, [args.name_a, args.name_b])
    sprt = sprt_test(args.sprt)
    args.seed = args.seed if args.seed is not None else int(time.time()) % SEED_RANGE
    openings, openings_note = openings_of(args, programs)
    if openings and not os.path.isfile(openings):
        raise Refused(f"no opening file {openings} (make openings writes the suites)")
    pgn = args.pgn or default_pgn(names, args.variant)
    if os.path.exists(pgn):
        raise Refused(f"{pgn} exists: cutechess-cli would add to it; name a new file with --pgn")
    entries = [engine_entry(program, side_settings(args, side), name)
               for program, side, name in zip(programs, SIDES, names)]
    games = 2 * math.ceil((args.games or (SPRT_MAX_GAMES if sprt else DEFAULT_GAMES)) / 2)  # whole pairs
    plan = MatchPlan(args.variant, *entries, games=games, concurrency=args.concurrency, pgn=pgn,
                     openings=openings, seed=args.seed, sprt=sprt, adjudication=adjudication(args))
    return plan, openings_note


def outcome(plan, run):
    """Prints the summary of a match played: (its exit status, the tally of its games or None)."""
    print(f"PGN: {os.path.relpath(plan.pgn)}")
    games, tally = [], None
    if os.path.exists(plan.pgn):
        with open(plan.pgn, encoding="utf-8") as f:
            games = read_pgn(f.read())
    if games:
        tally = tally_games(games, plan.first.name)
        for line in summary(tally, plan.sprt):
            print(line)
    for ending, count in sorted(run.endings.items()):
        print(f"    {count:4d}  {ending}")
    if plan.sprt and run.sprt:
        llr, lower, upper, verdict = run.sprt
        print(f"  cutechess-cli SPRT: llr {llr:g} in [{lower:g}, {upper:g}], {verdict or 'no verdict'}")
    for warning, count in sorted(run.warnings.items()):
        print(f"  cutechess-cli warning ({count}x): {warning}")
    if run.exit_status != 0:
        print(f"cutechess-cli exit status {run.exit_status}")
        return 1, tally
    if run.finished < plan.games and not (plan.sprt and run.sprt and run.sprt[3]):
        print(f"only {run.finished} of {plan.games} games finished")
        return 1, tally
    return 0, tally


def play_match(args):
    """Plays the match the arguments describe and prints its summary."""
    try:
        plan, openings_note = match_plan(args)
    except Refused as refused:
        print(refused)
        return 2
    os.makedirs(os.path.dirname(os.path.abspath(plan.pgn)), exist_ok=True)
    for entry in (plan.first, plan.second):
        print(f"{entry.name}: {' '.join(entry.options)}")
    print(f"{plan.variant}, {plan.games} games at most, concurrency {plan.concurrency}, openings: {openings_note}")
    print(f"adjudication: {' '.join(plan.adjudication) or 'none'}", flush=True)
    run = play(plan, log=print if args.verbose else progress_printer(plan.sprt is not None))
    return outcome(plan, run)[0]


def merge_runs(args):
    """Prints the summary of the games of several PGN files of one pairing."""
    games = []
    for path in args.pgn_files:
        with open(path, encoding="utf-8") as f:
            games += read_pgn(f.read())
    try:
        tally = tally_games(games, args.player)
    except MixedPairings as mixed:
        print(f"cannot merge: {mixed}")
        return 2
    print(f"{len(games)} games in {len(args.pgn_files)} files")
    for line in summary(tally, sprt_test(args.sprt)):
        print(line)
    return 0


def check_pairings(args):
    """The (variant, opponent) of each match of a check."""
    if args.quick:
        return [("gothic", "fairymax")]
    return [(variant, opponent) for opponent in args.opponents for variant in args.variants]


def check_plan(args, variant, opponent, games, control):
    """The planned match of a check against one opponent in one variant."""
    each = [f"tc={control}"]
    return MatchPlan(variant, keldra_entry(args.engine, each), peer_entry(opponent, CHECK_OPPONENTS[opponent] + each),
                     games, args.concurrency, os.path.join(CHECK_DIR, f"{variant}-{PEER_ENTRIES[opponent][0]}.pgn"))


def check_faults(run, status, tally):
    """What fails a check match: each game with a fault or left unscored, each warning that an engine
    does not support what the match asks, and a match that did not finish."""
    unsupported = sum(count for warning, count in run.warnings.items() if UNSUPPORTED in warning)
    spoilt = sum(tally.faults.values()) + sum(tally.left_out.values()) if tally else 0
    return status + spoilt + unsupported


def check_matches(args):
    """Plays the check's matches; exit status 1 on any fault."""
    pairings = check_pairings(args)
    missing = missing_programs([args.engine, *sorted({opponent for _, opponent in pairings})])
    if missing:
        print(refusal_of_missing(missing))
        return 1
    os.makedirs(CHECK_DIR, exist_ok=True)
    games, control = (QUICK_GAMES, QUICK_TC) if args.quick else (args.games, args.tc)
    faults = 0
    for variant, opponent in pairings:
        plan = check_plan(args, variant, opponent, games, control)
        if os.path.exists(plan.pgn):
            os.remove(plan.pgn)  # cutechess-cli would add to it
        print(f"{variant}: {plan.first.name} vs {plan.second.name}, {games} games at {control}, "
              f"concurrency {plan.concurrency}", flush=True)
        run = play(plan, log=print if args.verbose else None)
        faults += check_faults(run, *outcome(plan, run))
    print("no faults" if faults == 0 else f"{faults} faults")
    return 1 if faults else 0


def add_sprt_argument(parser):
    """The --sprt option of play and merge."""
    parser.add_argument("--sprt", type=float, nargs="+", metavar="X",
                        help=f"ELO0 ELO1 [ALPHA BETA], alpha and beta {DEFAULT_ALPHA} by default")


def add_run_arguments(parser):
    """The options of play and check on how cutechess-cli runs the games."""
    parser.add_argument("--concurrency", type=int, default=max(1, (os.cpu_count() or 2) // 2),
                        help="games at once (default: half the cores)")
    parser.add_argument("--verbose", action="store_true", help="print cutechess-cli's output as it comes")


def names_of(choices):
    """An argument type: a comma-separated list of some of the choices."""
    def names(text):
        """The list, or the error naming a word that is no choice."""
        listed = text.split(",")
        wrong = [name for name in listed if name not in choices]
        if wrong:
            raise argparse.ArgumentTypeError(f"{', '.join(wrong)}: not one of {', '.join(choices)}")
        return listed
    return names


def parse_arguments(argv):
    """The command and its arguments."""
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n".join(__doc__.splitlines()[1:]))
    commands = parser.add_subparsers(dest="command", required=True)
    match = commands.add_parser("play", help="play a match")
    match.add_argument("a", help="engine A: a Keldra binary's path, or " + ", ".join(PEER_ENTRIES))
    match.add_argument("b", help="engine B, the same forms")
    match.add_argument("--variant", choices=tuple(START_FENS), default="gothic")
    match.add_argument("--games", type=int, help=f"games (in pairs; default {DEFAULT_GAMES}, "
                                                 f"with --sprt the cap, default {SPRT_MAX_GAMES})")
    add_sprt_argument(match)
    match.add_argument("--tc", help=f"time control of both, cutechess-cli's tc= form (default {DEFAULT_TC})")
    match.add_argument("--nodes", type=int, help="node limit a move for both")
    match.add_argument("--depth", type=int, help="depth limit a move for both")
    for side in SIDES:
        match.add_argument(f"--option-{side}", action="append", default=[], metavar="NAME=VALUE",
                           help=f"an option of engine {side.upper()} (repeatable)")
        match.add_argument(f"--tc-{side}", help=f"time control of engine {side.upper()}")
        match.add_argument(f"--nodes-{side}", type=int, help=f"node limit a move of engine {side.upper()}")
        match.add_argument(f"--depth-{side}", type=int, help=f"depth limit a move of engine {side.upper()}")
        match.add_argument(f"--name-{side}", metavar="LABEL", help=f"label of engine {side.upper()} in the PGN")
    match.add_argument("--openings", help=f"EPD file, or {START_POSITION!r} (default: openings/VARIANT.epd)")
    match.add_argument("--seed", type=int, help="cutechess-cli's random seed (default: from the clock)")
    match.add_argument("--no-adjudication", action="store_true", help="no draw or resign adjudication")
    match.add_argument("--maxmoves", type=int, default=0, help="draw after this many full moves (0: never)")
    match.add_argument("--pgn", help="the PGN to write (default: a new file under build/matches/)")
    add_run_arguments(match)
    merge = commands.add_parser("merge", help="sum up PGN files of one pairing")
    merge.add_argument("pgn_files", nargs="+", metavar="PGN")
    merge.add_argument("--player", help="whose score (default: a Keldra, else the first game's white)")
    add_sprt_argument(merge)
    check = commands.add_parser("check", help="Keldra against its sparring partners; fails on any fault")
    check.add_argument("--engine", default=KELDRA, help="the Keldra build (default build/keldra)")
    check.add_argument("--games", type=int, default=CHECK_GAMES, help=f"games a match (default {CHECK_GAMES})")
    check.add_argument("--tc", default=DEFAULT_TC, help=f"cutechess-cli's tc= form (default {DEFAULT_TC})")
    check.add_argument("--variants", type=names_of(CHECK_VARIANTS), default=list(CHECK_VARIANTS),
                       help="comma-separated, of: " + ", ".join(CHECK_VARIANTS))
    check.add_argument("--opponents", type=names_of(tuple(CHECK_OPPONENTS)), default=list(CHECK_OPPONENTS),
                       help="comma-separated, of: " + ", ".join(CHECK_OPPONENTS))
    check.add_argument("--quick", action="store_true",
                       help=f"{QUICK_GAMES} games of gothic against Fairy-Max at {QUICK_TC}")
    add_run_arguments(check)
    args = parser.parse_args(argv)
    if getattr(args, "sprt", None) and len(args.sprt) not in (2, 4):
        parser.error("--sprt takes ELO0 ELO1 [ALPHA BETA]")
    for side in SIDES if args.command == "play" else ():
        for option in getattr(args, f"option_{side}"):
            if "=" not in option:
                parser.error(f"--option-{side} {option!r}: NAME=VALUE")
    return args


def main(argv=None):
    """Runs the command."""
    args = parse_arguments(argv)
    return {"play": play_match, "merge": merge_runs, "check": check_matches}[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
