"""Matches run by cutechess-cli, the tournament manager, and what its report and PGN say about them.

    plan = MatchPlan("gothic", keldra_entry(KELDRA), peer_entry("fairy-stockfish"), games=10, ...)
    run = play(plan)                      # the games finished, their endings, SPRT line, warnings, exit status
    tally = tally_games(read_pgn(text))   # wins, losses, draws, faults, games left out

A game counts as a fault when cutechess-cli ends it for an illegal move (made, or wrongly claimed
of the opponent), a loss on time, a disconnection or stalled connection, or an error; the engine
named in the ending as making, claiming or losing is the one at fault.
"""

import collections
import os
import re
import subprocess
from dataclasses import dataclass, field

from .peers import BOOK_DIR, KELDRA, peer_path

KELDRA_NAME = "Keldra"
FINISHED = re.compile(r"^Finished game (\d+) \((.+) vs (.+)\): (\S+) \{(.*)\}$")
SCORE = re.compile(r"^Score of (.+?) vs (.+?): (\d+) - (\d+) - (\d+)\s+\[([\d.]+)\] (\d+)$")
SPRT_LINE = re.compile(r"^SPRT: llr (\S+) \(.*\), lbound (\S+), ubound (\S+)(?: - (.*))?$")
FAULT_WORDS = ("illegal", "on time", "disconnect", "stall", "error", "crash", "unterminated")
MATCH_TIMEOUT = 6 * 3600
RATING_INTERVAL = 10  # games between cutechess-cli's Elo and SPRT lines

# The kinds of fault, each with the phrase of an ending that names the engine at fault.
ILLEGAL_MOVE = "illegal move"
FAULT_KINDS = (
    (ILLEGAL_MOVE, re.compile(r"\b(white|black) (?:makes an illegal move|claims illegal move)")),
    ("time forfeit", re.compile(r"\b(white|black) loses on time")),
    ("disconnection", re.compile(r"\b(white|black) disconnects")),
    ("stall", re.compile(r"\b(white|black)'s connection stalls")),
)
OTHER_FAULT = "other fault"

# Peer program -> (name in the PGN, protocol cutechess-cli speaks to it).
PEER_ENTRIES = {
    "fairy-stockfish": ("Fairy-Stockfish", "uci"),
    "fairymax": ("Fairy-Max", "xboard"),
    "sjaakii": ("SjaakII", "xboard"),
}
FAIRY_MAX_NAME = PEER_ENTRIES["fairymax"][0]

WHITE_POINTS = {"1-0": 1, "0-1": 0, "1/2-1/2": 0.5}
PGN_TAG = re.compile(r'^\[(\w+)\s+"((?:[^"\\]|\\.)*)"\]\s*$')
PGN_COMMENT = re.compile(r"\{([^}]*)\}")
# The note cutechess-cli writes after a move (score/depth and time) before the game's ending.
MOVE_NOTE = re.compile(r"^[-+]?(?:\d+\.\d+|M\d+)/\d+ [\d.]+s(?:, |$)")


@dataclass
class EngineEntry:
    """An engine as cutechess-cli's -engine option names it."""
    name: str
    options: list


def peer_entry(peer, settings=(), name=None):
    """A peer program (a key of PEER_ENTRIES) with per-engine cutechess-cli settings."""
    default_name, protocol = PEER_ENTRIES[peer]
    return EngineEntry(name or default_name, [f"cmd={peer_path(peer)}", f"proto={protocol}", *settings])


def keldra_entry(path=KELDRA, settings=(), name=KELDRA_NAME, book_dir=BOOK_DIR):
    """A Keldra build over UCI, started in the book folder, with per-engine cutechess-cli settings."""
    return EngineEntry(name, [f"cmd={os.path.abspath(path)}", f"dir={book_dir}", "proto=uci", *settings])


@dataclass
class MatchPlan:
    """A match of two engines: games in colour-swapped pairs, from an opening file or the start."""
    variant: str
    first: EngineEntry
    second: EngineEntry
    games: int
    concurrency: int
    pgn: str
    openings: str = None  # an EPD file; None plays every game from the start position
    seed: int = None  # cutechess-cli's random seed, which picks the openings
    sprt: tuple = None  # (elo0, elo1, alpha, beta): cutechess-cli stops the match at a verdict
    adjudication: list = field(default_factory=list)  # -draw, -resign, -maxmoves arguments


def match_command(plan):
    """The cutechess-cli command line of a planned match."""
    rounds = (plan.games + 1) // 2
    cmd = [peer_path("cutechess-cli"), "-variant", plan.variant,
           "-engine", *plan.first.options, f"name={plan.first.name}",
           "-engine", *plan.second.options, f"name={plan.second.name}",
           "-games", "2", "-rounds", str(rounds), "-repeat", "-recover",
           "-concurrency", str(plan.concurrency), "-ratinginterval", str(RATING_INTERVAL),
           "-pgnout", plan.pgn, *plan.adjudication]
    if plan.openings:
        cmd += ["-openings", f"file={plan.openings}", "format=epd", "order=random"]
    if plan.seed is not None:
        cmd += ["-srand", str(plan.seed)]
    if plan.sprt:
        elo0, elo1, alpha, beta = plan.sprt
        cmd += ["-sprt", f"elo0={elo0}", f"elo1={elo1}", f"alpha={alpha}", f"beta={beta}"]
    return cmd


def classify_fault(ending):
    """(side at fault: "white", "black" or "?", kind of fault) when the ending is a fault, else None."""
    text = ending.lower()
    for kind, phrase in FAULT_KINDS:
        found = phrase.search(text)
        if found:
            return found.group(1), kind
    if not any(word in text for word in FAULT_WORDS):
        return None
    side = "white" if text.startswith("white") else "black" if text.startswith("black") else "?"
    return side, OTHER_FAULT


def stream_cutechess(cmd, log=None):
    """Runs cutechess-cli: (its output lines, exit status); each line goes to `log` as it comes."""
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines = []
    for line in proc.stdout:
        lines.append(line.rstrip("\n"))
        if log:
            log(lines[-1])
    return lines, proc.wait(MATCH_TIMEOUT)


@dataclass
class MatchRun:
    """What a planned match left besides its PGN: the games finished and how they ended, the SPRT
    line, the warnings, the exit status."""
    exit_status: int
    finished: int = 0
    endings: collections.Counter = field(default_factory=collections.Counter)  # ending -> games
    sprt: tuple = None  # (llr, lower bound, upper bound, verdict or None)
    warnings: collections.Counter = field(default_factory=collections.Counter)


def read_run(lines, status):
    """The finished games and their endings, last SPRT line and distinct warnings of cutechess-cli's output."""
    run = MatchRun(status)
    for line in lines:
        finished = FINISHED.match(line)
        if finished:
            run.finished += 1
            run.endings[finished.group(5)] += 1
        sprt = SPRT_LINE.match(line)
        if sprt:
            llr, lower, upper, verdict = sprt.groups()
            run.sprt = (float(llr), float(lower), float(upper), verdict)
        if line.startswith("Warning:"):
            run.warnings[line[len("Warning:"):].strip()] += 1
    return run


def play(plan, log=None):
    """Plays a planned match; its games are in plan.pgn."""
    lines, status = stream_cutechess(match_command(plan), log)
    return read_run(lines, status)


@dataclass
class PgnGame:
    """One game of a cutechess-cli PGN: players, result and how it ended."""
    white: str
    black: str
    result: str
    ending: str  # the text of the closing comment, e.g. "Black loses on time"
    variant: str = "standard"


def read_pgn(text):
    """The games of a PGN text, in file order."""
    games, tags, movetext = [], {}, []
    for line in text.splitlines():
        tag = PGN_TAG.match(line)
        if tag and movetext:  # the first tag after a game's moves starts the next game
            games.append(pgn_game(tags, " ".join(movetext)))
            tags, movetext = {}, []
        if tag:
            tags[tag.group(1)] = tag.group(2).replace('\\"', '"').replace("\\\\", "\\")
        elif line.strip():
            movetext.append(line.strip())
    if movetext:
        games.append(pgn_game(tags, " ".join(movetext)))
    return games


def pgn_game(tags, movetext):
    """A game from its tags and move text; the ending is the closing comment, less any move note."""
    comments = PGN_COMMENT.findall(movetext)
    ending = MOVE_NOTE.sub("", comments[-1]).strip() if comments else ""
    return PgnGame(tags.get("White", "?"), tags.get("Black", "?"), tags.get("Result", "*"),
                   ending or tags.get("Termination", ""), tags.get("Variant", "standard"))


@dataclass
class Tally:
    """One player's results over games of one pairing, with the games left out and the faults."""
    player: str
    opponent: str
    variant: str
    wins: int = 0
    losses: int = 0
    draws: int = 0
    left_out: collections.Counter = field(default_factory=collections.Counter)  # why -> games
    faults: collections.Counter = field(default_factory=collections.Counter)  # (engine, kind) -> games


class MixedPairings(ValueError):
    """Games of more than one pairing or variant given to one tally."""


def tally_games(games, player=None):
    """The tally of `player` (by default a Keldra, else the first game's white) over games of one pairing."""
    if not games:
        raise MixedPairings("no games")
    names = {games[0].white, games[0].black}
    player = player or next((n for n in sorted(names) if n.startswith(KELDRA_NAME)), games[0].white)
    if player not in names or len(names) != 2:
        raise MixedPairings(f"{player!r} does not play {games[0].white!r} vs {games[0].black!r}")
    tally = Tally(player, (names - {player}).pop(), games[0].variant)
    for game in games:
        if {game.white, game.black} != names or game.variant != tally.variant:
            raise MixedPairings(f"{game.white} vs {game.black} ({game.variant}) is not "
                                f"{tally.player} vs {tally.opponent} ({tally.variant})")
        count_game(tally, game)
    return tally


def count_game(tally, game):
    """Adds one game to the tally."""
    fault = classify_fault(game.ending)
    if fault:
        side, kind = fault
        tally.faults[({"white": game.white, "black": game.black}.get(side, "?"), kind)] += 1
        # Fairy-Max misreads set-up positions of this variant and then makes or claims illegal
        # moves: such games say nothing of the strength of either side.
        if kind == ILLEGAL_MOVE and any(n.startswith(FAIRY_MAX_NAME) for n in (game.white, game.black)):
            tally.left_out["illegal-move adjudication with Fairy-Max"] += 1
            return
    if game.result not in WHITE_POINTS:
        tally.left_out["unfinished"] += 1
        return
    points = WHITE_POINTS[game.result] if game.white == tally.player else 1 - WHITE_POINTS[game.result]
    if points == 1:
        tally.wins += 1
    elif points == 0:
        tally.losses += 1
    else:
        tally.draws += 1
