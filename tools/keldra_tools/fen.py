"""FEN text of the ten-file board: the forms the engines read, and the check of a printed FEN."""

import re

START_FEN = "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -"
# The start position of each variant: the same pieces and rules, the back rank arranged apart.
START_FENS = {
    "gothic": START_FEN,
    "capablanca": "rnabqkbcnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNABQKBCNR w KQkq -",
}
FEN_PIECES = set("pnbrqkacPNBRQKAC")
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
