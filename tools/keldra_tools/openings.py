"""Opening suites for matches: balanced positions a few moves from the start, judged by Fairy-Stockfish.

A candidate line has 6 to 10 plies. Each ply is drawn at random among the moves Fairy-Stockfish
rates within CHOICE_WINDOW centipawns of its best at CHOICE_DEPTH (MultiPV CHOICE_LINES), so the
lines stay sensible yet varied. The position at the end is kept when Fairy-Stockfish scores it
within the threshold (60 centipawns by default) at JUDGE_DEPTH, when the side to move is not in
check, and when it differs from every position kept before (board, side, castling, en passant).

Every search starts from a cleared hash table with one thread, and candidate number i draws its
moves from a generator seeded with (variant, seed, i), taken in order of i: a suite depends on its
variant, seed, size and settings, never on how many engines worked on it.
"""

import random
from dataclasses import dataclass

from .fen import START_FENS, four_fields, position_key
from .pool import Pool
from .uci_client import FairyStockfish

MIN_PLIES = 6
MAX_PLIES = 10
CHOICE_DEPTH = 8
CHOICE_LINES = 6
CHOICE_WINDOW = 50  # centipawns below the best move that a random move may be
JUDGE_DEPTH = 14
DEFAULT_THRESHOLD = 60  # centipawns from even that a kept position may be
DEFAULT_COUNT = 250
BATCH_PER_WORKER = 4  # candidates handed to each engine per round


@dataclass
class Opening:
    """A kept position: its four-field FEN, Fairy-Stockfish's score for the side to move, the line."""
    fen: str
    score: int
    moves: list


def analyse(fairy, variant, moves, depth, lines):
    """Fairy-Stockfish's principal variations after moves, best first, searched from a fresh hash table."""
    fairy.new_game()
    fairy.set_option("MultiPV", lines)
    fairy.set_position(START_FENS[variant], moves)
    _, found = fairy.search(depth)
    deepest = max((pv.depth for pv in found.values()), default=0)
    return [found[n] for n in sorted(found) if found[n].depth == deepest]


def random_line(fairy, variant, rng):
    """A random line of sensible moves from the start position, None when it runs into a mate score."""
    moves = []
    for _ in range(rng.randint(MIN_PLIES, MAX_PLIES)):
        lines = analyse(fairy, variant, moves, CHOICE_DEPTH, CHOICE_LINES)
        if not lines or any(pv.score_kind != "cp" for pv in lines):
            return None
        best = lines[0].score
        moves.append(rng.choice([pv.moves[0] for pv in lines if pv.score >= best - CHOICE_WINDOW]))
    return moves


def candidate(fairy, variant, seed, number, threshold):
    """Candidate `number`: an Opening when its line ends in a balanced quiet position, else None."""
    rng = random.Random(f"{variant}:{seed}:{number}")
    moves = random_line(fairy, variant, rng)
    if moves is None:
        return None
    judged = analyse(fairy, variant, moves, JUDGE_DEPTH, 1)
    fen, checkers = fairy.board()
    if not judged or judged[0].score_kind != "cp" or abs(judged[0].score) > threshold or checkers:
        return None
    return Opening(four_fields(fen), judged[0].score, moves)


def make_suite(variant, count, seed, workers, threshold=DEFAULT_THRESHOLD, progress=None):
    """(the openings of a suite, the number of candidates tried); `progress` hears of each round."""
    pool = Pool(lambda: FairyStockfish(variant=variant), workers)
    kept, seen, tried = [], set(), 0
    try:
        while len(kept) < count:
            numbers = range(tried, tried + workers * BATCH_PER_WORKER)
            found = pool.map(lambda fairy, n: candidate(fairy, variant, seed, n, threshold), numbers)
            for opening in found:
                if len(kept) == count:
                    break
                tried += 1
                if opening and position_key(opening.fen) not in seen:
                    seen.add(position_key(opening.fen))
                    kept.append(opening)
            if progress:
                progress(f"{variant}: {len(kept)} of {count} kept, {tried} tried")
    finally:
        pool.close()
    return kept, tried


def write_suite(path, openings):
    """Writes one four-field FEN a line, the EPD form cutechess-cli reads with format=epd."""
    with open(path, "w", encoding="ascii") as f:
        f.writelines(opening.fen + "\n" for opening in openings)


def read_suite(path):
    """The positions of a suite file, one FEN a line."""
    with open(path, encoding="ascii") as f:
        return [line.strip() for line in f if line.strip()]
