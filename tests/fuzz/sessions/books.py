"""Opening book files for a session's working folder: good lines, odd lines and malformed ones."""

import os
import re

from keldra_tools.fen import START_FEN
from .inputs import random_bytes, random_coord_move, sometimes
from .positions import FALLBACK_LINES

BOOK_NAMES = ("book_ambrel_white.txt", "book_ambrel_black.txt")


class BookPool:
    """Opening lines from the start position, legal by the oracle, shared by all sessions."""

    def __init__(self, rng, oracle):
        self.lines = [list(l) for l in FALLBACK_LINES]
        self.wide = []  # (prefix, every legal move there): more candidates than the reader keeps
        if oracle is None:
            return
        for n in range(40):
            moves = []
            length = rng.randint(1, 28)
            if n % 3 == 0:
                moves.append(rng.choice(["i1j3", "i1h3", "b1a3", "b1c3"]))
            ok = True
            while len(moves) < length:
                legal = oracle.legal_moves(START_FEN, moves)
                if legal is None:
                    ok = False
                    break
                if not legal:
                    break
                moves.append(rng.choice(sorted(legal)))
            if ok:
                self.lines.append(moves)
        for _ in range(4):
            line = rng.choice(self.lines)
            k = rng.randint(0, len(line))
            legal = oracle.legal_moves(START_FEN, line[:k])
            if legal:
                self.wide.append((line[:k], sorted(legal)))


def make_book(rng, pool):
    """Text of one book file: good lines, odd lines and malformed ones mixed."""
    lines = []
    eol = "\r\n" if sometimes(rng, 0.2) else "\n"
    for _ in range(rng.randint(1, 30)):
        line = list(rng.choice(pool.lines))
        k = rng.randint(0, len(line))
        r = rng.random()
        if r < 0.5:
            text = " ".join(line[:k]) + (" " if k else "")
        elif r < 0.7:  # then a castling move, generated when the king's target is empty but maybe illegal
            text = " ".join(line[:k]) + (" " if k else "") + rng.choice(
                ["f1i1 ", "f1c1 ", "f8i8 ", "f8c8 "] if k % 2 == 0 else ["f8i8 ", "f8c8 ", "f1i1 "])
        elif r < 0.8:
            text = " ".join(line[:k]) + (" " if k else "") + random_coord_move(rng) + " "
        elif r < 0.85:
            text = " ".join(line[:k]) + "x" * rng.choice([250, 255, 256, 300, 2000])
        elif r < 0.9:
            text = " ".join(line[:k])  # no space after the last move
        elif r < 0.95:
            text = random_bytes(rng, rng.randint(1, 60)).decode("latin-1")
        else:
            text = rng.choice(["", " ", "  e2e4", "e2e", "e2e4e7e5", "\t", "\x00e2e4 "])
        lines.append(text)
    if pool.wide and sometimes(rng, 0.3):
        prefix, legal = rng.choice(pool.wide)
        for m in legal:
            for _ in range(rng.randint(1, 2)):
                lines.append(" ".join(prefix + [m]) + " ")
    rng.shuffle(lines)
    data = eol.join(lines)
    if sometimes(rng, 0.7):
        data += eol
    return data.encode("latin-1")


def make_books(rng, pool):
    """{file name: bytes, or None for a directory of that name}."""
    books = {}
    if sometimes(rng, 0.4):
        return books
    for name in BOOK_NAMES:
        r = rng.random()
        if r < 0.15:
            continue
        if r < 0.22:
            books[name] = None
        elif r < 0.27:
            books[name] = b""
        else:
            books[name] = make_book(rng, pool)
    return books


def write_books(folder, books):
    """Writes book files (None: a folder of that name) into a working folder."""
    for name, data in books.items():
        path = os.path.join(folder, name)
        if data is None:
            os.mkdir(path)
            with open(os.path.join(path, "x"), "w") as f:
                f.write("e2e4 \n")
        else:
            with open(path, "wb") as f:
                f.write(data)


def book_lines_of(books):
    """Book lines that start like a game: moves the session can play before asking for a move."""
    out = []
    for data in books.values():
        if not data:
            continue
        for raw in data.split(b"\n"):
            words = raw.decode("latin-1").replace("\r", "").split(" ")
            words = [w for w in words if w]
            if words and all(re.fullmatch(r"[a-j][1-8][a-j][1-8][nbracq]?", w) for w in words):
                out.append(words)
    return out


def load_books(folder):
    """The book files (None for a folder) of a saved finding's working folder."""
    books = {}
    for name in BOOK_NAMES:
        p = os.path.join(folder, name)
        if os.path.isdir(p):
            books[name] = None
        elif os.path.exists(p):
            with open(p, "rb") as f:
                books[name] = f.read()
    return books
