"""FEN text of the ten-file board: the forms the engines read, and the check of a printed FEN."""

import re

START_FEN = "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -"
# The start position of each variant: the same pieces and rules, the back rank arranged apart.
START_FENS = {
    "gothic": START_FEN,
    "capablanca": "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq -",
    "embassy": "rnbqkcabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQKCABNR w KQkq -",
    "janus": "rjnbkqbnjr/pppppppppp/10/10/10/10/PPPPPPPPPP/RJNBKQBNJR w KQkq -",
    "caparandom": "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w JAja -",
}
# Variants whose games start from random arrays (random_array) rather than their start position.
RANDOM_ARRAY_VARIANTS = ("caparandom",)
FEN_PIECES = set("pnbrqkacjPNBRQKACJ")
FILE_COUNT = 10
RANK_COUNT = 8


def four_fields(fen):
    """A FEN cut to board, side, castling and en passant, the form Keldra reads and prints."""
    fields = fen.split()
    while len(fields) < 4:
        fields.append("-")
    return " ".join(fields[:4])


def six_fields(fen):
    """A FEN completed with move counters, the form Fairy-Stockfish reads."""
    fields = fen.split()
    while len(fields) < 4:
        fields.append("-")
    if len(fields) < 6:
        fields = fields[:4] + ["0", "1"]
    return " ".join(fields[:6])


def position_key(fen):
    """What makes two positions the same for repetition: board, side, castling, en passant."""
    return " ".join(fen.split()[:4])


def fen_problem(text):
    """Why `text` is no four-field FEN of the ten-file board, or None when it is one."""
    fields = text.split(" ")
    if len(fields) != 4:
        return f"{len(fields)} fields instead of 4"
    board, side, castling, ep = fields
    ranks = board.split("/")
    if len(ranks) != RANK_COUNT:
        return f"{len(ranks)} ranks instead of {RANK_COUNT}"
    for number, rank in enumerate(ranks):
        squares = 0
        for token in re.findall(r"[0-9]+|.", rank):
            if token.isdigit():
                if not 1 <= int(token) <= FILE_COUNT:
                    return f"rank {RANK_COUNT - number} has the digit run {token}"
                squares += int(token)
            elif token in FEN_PIECES:
                squares += 1
            else:
                return f"rank {RANK_COUNT - number} holds {token!r}"
        if squares != FILE_COUNT:
            return f"rank {RANK_COUNT - number} has {squares} squares"
    if side not in ("w", "b"):
        return f"side to move {side!r}"
    if castling != "-" and not re.fullmatch(r"K?Q?k?q?", castling):
        return f"castling field {castling!r}"
    if ep != "-" and not re.fullmatch(r"[a-j][1-8]", ep):
        return f"en passant field {ep!r}"
    return None


def random_array(rng):
    """A random array of the ten-file pieces, as Cute Chess makes them for caparandom: bishops on
    squares of both colours, queen and archbishop too, the king between the two rooks; black
    mirrors white. Its FEN has the castling rights as the rooks' files (Shredder-FEN)."""
    files = list(range(FILE_COUNT))
    rank = [None] * FILE_COUNT
    for pair in ("BB", "QA"):
        light = rng.choice([f for f in files if f % 2 == 1 and rank[f] is None])
        dark = rng.choice([f for f in files if f % 2 == 0 and rank[f] is None])
        first, second = (light, dark) if rng.random() < 0.5 else (dark, light)
        rank[first], rank[second] = pair[0], pair[1]
    for letter in "CNN":
        rank[rng.choice([f for f in files if rank[f] is None])] = letter
    rook_a, king, rook_b = [f for f in files if rank[f] is None]
    rank[rook_a], rank[king], rank[rook_b] = "R", "K", "R"
    row = "".join(rank)
    rights = "ABCDEFGHIJ"[rook_b] + "ABCDEFGHIJ"[rook_a]
    return f"{row.lower()}/pppppppppp/10/10/10/10/PPPPPPPPPP/{row} w {rights}{rights.lower()} -"
