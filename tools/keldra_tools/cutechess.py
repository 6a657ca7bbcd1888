"""Matches run by cutechess-cli, the tournament manager, and what its report says about them.

    result = run_match(Pairing("gothic", fairy_max()), games=4, control="5+0.05", concurrency=2,
                       pgn="build/cutechess/quick.pgn")
    print(result.summary()); faults = result.faults

A game counts as a fault when cutechess-cli ends it for an illegal move, a loss on time, a
disconnection or stalled connection, or an error; the engine named in the ending is the one at fault.
"""

import re
import subprocess
from dataclasses import dataclass, field

from .peers import BOOK_DIR, KELDRA, peer_path

KELDRA_NAME = "Keldra"
FINISHED = re.compile(r"^Finished game (\d+) \((.+) vs (.+)\): (\S+) \{(.*)\}$")
SCORE = re.compile(r"^Score of (.+?) vs (.+?): (\d+) - (\d+) - (\d+)\s+\[([\d.]+)\] (\d+)$")
FAULT_WORDS = ("illegal", "on time", "disconnect", "stall", "error", "crash", "unterminated")
MATCH_TIMEOUT = 6 * 3600


@dataclass
class Opponent:
    """An engine as cutechess-cli's -engine option names it."""
    name: str
    options: list


def fairy_max():
    """Fairy-Max over the xboard protocol."""
    return Opponent("Fairy-Max", [f"cmd={peer_path('fairymax')}", "proto=xboard"])


def fairy_stockfish(skill):
    """Fairy-Stockfish over UCI at a skill level (0..20), as a handicapped sparring partner."""
    return Opponent("Fairy-Stockfish", [f"cmd={peer_path('fairy-stockfish')}", "proto=uci",
                                        f"option.Skill Level={skill}"])


@dataclass
class Pairing:
    """Keldra (UCI) against one opponent in one variant."""
    variant: str
    opponent: Opponent


@dataclass
class MatchResult:
    """What cutechess-cli reported: Keldra's wins, losses and draws, the games and their faults."""
    pairing: Pairing
    wins: int = 0
    losses: int = 0
    draws: int = 0
    games: int = 0
    endings: dict = field(default_factory=dict)
    faults: list = field(default_factory=list)
    exit_status: int = 0

    def score(self):
        """Keldra's share of the points."""
        return (self.wins + self.draws / 2) / self.games if self.games else 0.0

    def summary(self):
        """One line: variant, opponent, score and fault count."""
        return (f"{self.pairing.variant:10s} vs {self.pairing.opponent.name:15s} "
                f"+{self.wins} -{self.losses} ={self.draws}  {100 * self.score():5.1f} %  "
                f"{self.games} games, {len(self.faults)} faults")


def command(pairing, games, control, concurrency, pgn, engine=KELDRA, book_dir=BOOK_DIR):
    """The cutechess-cli command line of a match (games played in pairs with colors swapped)."""
    keldra = [f"cmd={engine}", f"dir={book_dir}", "proto=uci", f"name={KELDRA_NAME}"]
    return [peer_path("cutechess-cli"), "-variant", pairing.variant,
            "-engine", *keldra, "-engine", *pairing.opponent.options, f"name={pairing.opponent.name}",
            "-each", f"tc={control}", "-games", str(games), "-repeat", "-recover",
            "-concurrency", str(concurrency), "-pgnout", pgn]


def fault_of(white, black, ending):
    """(engine, ending) when the ending is a fault, else None."""
    text = ending.lower()
    if not any(word in text for word in FAULT_WORDS):
        return None
    engine = white if text.startswith("white") else black if text.startswith("black") else "?"
    return engine, ending


def read_report(pairing, lines):
    """The match result from cutechess-cli's output lines."""
    result = MatchResult(pairing)
    for line in lines:
        finished = FINISHED.match(line)
        if finished:
            _, white, black, _, ending = finished.groups()
            result.endings[ending] = result.endings.get(ending, 0) + 1
            fault = fault_of(white, black, ending)
            if fault:
                result.faults.append(fault)
        score = SCORE.match(line)
        if score and score.group(1).startswith(KELDRA_NAME):
            result.wins, result.losses, result.draws = (int(score.group(i)) for i in (3, 4, 5))
            result.games = int(score.group(7))
        if line.startswith("Warning:") and "doesn't support" in line:
            result.faults.append(("?", line))
    return result


def run_match(pairing, games, control, concurrency, pgn, engine=KELDRA, log=None):
    """Plays the match and returns its result; cutechess-cli's lines go to `log` as they come."""
    proc = subprocess.Popen(command(pairing, games, control, concurrency, pgn, engine),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines = []
    for line in proc.stdout:
        lines.append(line.rstrip("\n"))
        if log:
            log(lines[-1])
    status = proc.wait(MATCH_TIMEOUT)
    result = read_report(pairing, lines)
    result.exit_status = status
    if status != 0:
        result.faults.append(("cutechess-cli", f"exit status {status}"))
    if result.games < games:
        result.faults.append(("cutechess-cli", f"{result.games} of {games} games reported"))
    return result
