#!/usr/bin/env python3
"""What in the strength measurement that can go wrong without a sign:

- the Elo difference, its error bar, LOS and the SPRT ratio of known results;
- a match summed up from the PGNs of two runs (tests/match_pgn/): games Fairy-Max ended by an
  illegal-move adjudication are left out of the score, a loss on time is a loss and a fault of the
  engine that lost it, and games of another pairing are refused;
- the PGN names that tell two Keldra builds apart;
- what fails the check CI runs: a game with a fault or left unscored, an engine cutechess-cli says
  lacks what the match asks, a match that did not finish;
- the calibration's joint fit of ratings: one result alone, a chain of results, a player with a
  perfect score, and errors that grow along a chain;
- the calibration's record: doc/results.md has the line below which its table goes, and a new
  table goes above the older entries, which stay;
- the opening suites (openings/*.epd): enough distinct positions, each a legal FEN of the ten-file
  board with one king a side and the side not to move not in check.

    python3 tests/strength_tools_test.py
"""

import math
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import calibrate_strength  # noqa: E402
import engine_match  # noqa: E402
from checks import run_checks  # noqa: E402
from keldra_tools.cutechess import MatchRun, MixedPairings, read_pgn, tally_games  # noqa: E402
from keldra_tools.elo import (elo_with_error, likelihood_of_superiority, score_of_elo, sprt_bounds,  # noqa: E402
                              sprt_llr)
from keldra_tools.fen import fen_problem  # noqa: E402
from keldra_tools.openings import read_suite  # noqa: E402
from keldra_tools.peers import opening_suite  # noqa: E402
from keldra_tools.playouts import attacked, parse_board  # noqa: E402

RUNS = [os.path.join(ROOT, "tests", "match_pgn", name) for name in ("run1.pgn", "run2.pgn")]
SUITE_VARIANTS = ("gothic", "capablanca")
MIN_SUITE_SIZE = 200
TOLERANCE = 0.05  # Elo points, and LOS percent points

# wins, losses, draws -> Elo, half width of its 95 % interval, LOS in %, worked out apart from the
# points of each game: their mean s, population variance v and the bounds s -+ 1.96 sqrt(v / n).
ELO_CASES = [
    (10, 10, 0, 0.0, 163.32, 50.0),
    (60, 40, 0, 70.44, 70.57, 97.72),
    (30, 10, 60, 70.44, 42.80, 99.92),  # the same score with draws: a narrower bar
    (40, 60, 0, -70.44, 70.57, 2.28),
    (5, 0, 0, math.inf, math.inf, 98.73),
    (0, 0, 4, 0.0, 0.0, 50.0),
]
# wins, losses, draws, elo0, elo1 of samples near H0 and H1, where the ratio must agree with its
# normal approximation n (s1 - s0) (2 s - s0 - s1) / (2 v) to within the relative error given.
SPRT_CASES = [
    (600, 500, 900, 0, 10, 0.02),
    (500, 600, 900, 0, 10, 0.02),
    (1500, 1450, 3000, -5, 5, 0.02),
]
# engines, labels -> the names in the PGN
NAME_CASES = [
    (["build/keldra", "old/keldra"], [None, None], ["Keldra-build", "Keldra-old"]),
    (["one/build/keldra", "two/build/keldra"], [None, None], ["Keldra-one", "Keldra-two"]),
    (["build/keldra", "build/keldra"], [None, None], ["Keldra-A", "Keldra-B"]),
    (["build/keldra", "build/keldra"], ["full", "classic"], ["Keldra-full", "Keldra-classic"]),
    (["build/keldra", "fairy-stockfish"], [None, "skill5"], ["Keldra", "Fairy-Stockfish-skill5"]),
]
OTHER_PAIRING = """[White "Keldra"]
[Black "Fairy-Stockfish"]
[Result "1-0"]
[Variant "gothic"]

1. e4 {+0.20/6 0.21s, Black resigns} 1-0
"""


def check(condition, message, failures):
    """Records a failure."""
    if not condition:
        failures.append(message)


def near(a, b, tolerance=TOLERANCE):
    """Whether two figures agree, infinities included."""
    return a == b or abs(a - b) <= tolerance


def elo_figures(failures):
    """Elo, error bar and LOS of known results, and the SPRT ratio beside its approximation."""
    for wins, losses, draws, elo, error, los in ELO_CASES:
        got_elo, got_error = elo_with_error(wins, losses, draws)
        got_los = 100 * likelihood_of_superiority(wins, losses)
        check(near(got_elo, elo) and near(got_error, error) and near(got_los, los),
              f"+{wins} -{losses} ={draws}: Elo {got_elo:.2f} +/- {got_error:.2f}, LOS {got_los:.2f}; "
              f"expected {elo} +/- {error}, {los}", failures)
    lower, upper = sprt_bounds(0.05, 0.05)
    check(near(lower, -2.944, 1e-3) and near(upper, 2.944, 1e-3), f"SPRT bounds {lower}, {upper}", failures)
    for wins, losses, draws, elo0, elo1, relative in SPRT_CASES:
        games = wins + losses + draws
        s = (wins + draws / 2) / games
        variance = (wins * (1 - s) ** 2 + draws * (0.5 - s) ** 2 + losses * s ** 2) / games
        s0, s1 = score_of_elo(elo0), score_of_elo(elo1)
        approximation = games * (s1 - s0) * (2 * s - s0 - s1) / (2 * variance)
        llr = sprt_llr(wins, losses, draws, elo0, elo1)
        check(abs(llr - approximation) <= relative * abs(approximation),
              f"+{wins} -{losses} ={draws} [{elo0}, {elo1}]: llr {llr:.4f}, approximately {approximation:.4f}",
              failures)


def pgn_merge(failures):
    """The PGNs of two runs of one pairing summed up, by the library and by the merge command."""
    games = []
    for path in RUNS:
        with open(path, encoding="utf-8") as f:
            games += read_pgn(f.read())
    tally = tally_games(games)
    got = (tally.player, tally.opponent, tally.wins, tally.losses, tally.draws)
    check(got == ("Keldra", "Fairy-Max", 2, 1, 1), f"merged score {got}", failures)
    check(sum(tally.left_out.values()) == 2, f"left out {dict(tally.left_out)}", failures)
    faults = dict(tally.faults)
    check(faults == {("Fairy-Max", "illegal move"): 2, ("Keldra", "time forfeit"): 1}, f"faults {faults}", failures)
    try:
        tally_games(games + read_pgn(OTHER_PAIRING))
        failures.append("games of another pairing were merged")
    except MixedPairings:
        pass
    shown = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "engine_match.py"), "merge", *RUNS],
                           capture_output=True, text=True).stdout
    check("Keldra: +2 -1 =1  score 62.5 %" in shown and "left out of the score: 2 games" in shown
          and "Keldra: time forfeit x1" in shown, f"merge command printed:\n{shown}", failures)


def build_names(failures):
    """The PGN names of two engines, two Keldra builds above all."""
    for engines, labels, names in NAME_CASES:
        got = engine_match.engine_names(engines, labels)
        check(got == names, f"{engines} labelled {labels}: {got}, expected {names}", failures)


def check_verdict(failures):
    """The check fails on the faults and unscored games of the runs' PGNs, on a warning that an
    engine lacks what the match asks, and on a match that did not finish; a clean match passes."""
    games = []
    for path in RUNS:
        with open(path, encoding="utf-8") as f:
            games += read_pgn(f.read())
    clean = tally_games(read_pgn(OTHER_PAIRING))
    unsupported = MatchRun(0, warnings={"Engine Keldra doesn't support variant gothic": 1})
    for what, run, status, tally, fails in [
            ("faults in the games", MatchRun(0), 0, tally_games(games), True),
            ("an unsupported variant", unsupported, 0, clean, True),
            ("an unfinished match", MatchRun(0), 1, clean, True),
            ("no game in the PGN", MatchRun(0), 1, None, True),
            ("a clean match", MatchRun(0), 0, clean, False)]:
        got = engine_match.check_faults(run, status, tally)
        check((got > 0) == fails, f"{what}: {got} faults counted", failures)


def suite_problem(fen):
    """Why a suite line is no legal position of the ten-file board, or None."""
    problem = fen_problem(fen)
    if problem:
        return problem
    board = parse_board(fen)
    kings = {side: [sq for sq, piece in board.items() if piece == side] for side in "Kk"}
    if len(kings["K"]) != 1 or len(kings["k"]) != 1:
        return "not one king a side"
    if any(piece in "Pp" and rank in (1, 8) for (_, rank), piece in board.items()):
        return "a pawn on the first or last rank"
    waiting = "k" if fen.split()[1] == "w" else "K"
    if attacked(board, kings[waiting][0], by_white=waiting == "k"):
        return "the side not to move is in check"
    return None


def opening_suites(failures):
    """Each suite has enough distinct legal positions."""
    for variant in SUITE_VARIANTS:
        fens = read_suite(opening_suite(variant))
        check(len(fens) >= MIN_SUITE_SIZE, f"{variant}: {len(fens)} positions", failures)
        check(len(set(fens)) == len(fens), f"{variant}: a position stands twice", failures)
        for number, fen in enumerate(fens, 1):
            problem = suite_problem(fen)
            check(problem is None, f"{variant} line {number} {fen!r}: {problem}", failures)


def calibration_fit(failures):
    result = calibrate_strength.Result
    anchor = {"Fairy-Max": 2000}
    # One result: the logistic Elo of its score, with the one drawn game of the prior added.
    alone = calibrate_strength.fit([result("A", "Fairy-Max", 76, 24, 0)], anchor, ["A"])["A"]
    share = 76.5 / 101
    check(near(alone[0], 2000 + 400 * math.log10(share / (1 - share))), f"one result: {alone[0]}", failures)
    check(near(1.959964 * math.sqrt(alone[1]), 1.959964 * 400 / math.log(10) / math.sqrt(101 * share * (1 - share))),
          f"one result's error: {alone[1]}", failures)
    # A chain: B level with A, C level with B; C's error the largest. A perfect score stays finite.
    chain = [result("A", "Fairy-Max", 76, 24, 0), result("B", "A", 40, 40, 20), result("C", "B", 30, 30, 0),
             result("D", "Fairy-Max", 50, 0, 0)]
    fitted = calibrate_strength.fit(chain, anchor, ["A", "B", "C", "D"])
    check(near(fitted["B"][0], fitted["A"][0]) and near(fitted["C"][0], fitted["A"][0]) and
          near(fitted["A"][0], alone[0]), f"chain: {[round(fitted[n][0], 2) for n in 'ABC']}", failures)
    check(fitted["A"][1] < fitted["B"][1] < fitted["C"][1], "errors do not grow along the chain", failures)
    check(2600 < fitted["D"][0] < 3000, f"a perfect score of 50 games: {fitted['D'][0]}", failures)


def calibration_record(failures):
    """doc/results.md takes the calibration's entry (hours of matches end in writing it), newest first."""
    with open(calibrate_strength.RESULTS, encoding="utf-8") as f:
        check(calibrate_strength.NEWEST_MARK in f.read(), "doc/results.md lacks the line of the newest entry", failures)
    older = f"# Results\n\n{calibrate_strength.NEWEST_MARK}\n\n## Older entry\n\ntext\n"
    once = calibrate_strength.with_newest_entry(older, ["## New", "", "table"])
    twice = calibrate_strength.with_newest_entry(once, ["## Newer"])
    order = [twice.find(heading) for heading in (calibrate_strength.NEWEST_MARK, "## Newer", "## New\n", "## Older")]
    check(-1 not in order and order == sorted(order), f"entries out of order:\n{twice}", failures)


def main():
    """Runs each group of checks and reports it."""
    groups = (elo_figures, pgn_merge, build_names, check_verdict, calibration_fit, calibration_record, opening_suites)
    return run_checks([(g.__name__, g) for g in groups])


if __name__ == "__main__":
    sys.exit(main())
