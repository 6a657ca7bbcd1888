"""Keldra's console: every command is sent on a line of its own, and the prompt the engine prints
before it reads the next word marks the end of that command's output.

    with ConsoleClient() as keldra:
        keldra.setfen(fen)
        total = keldra.perft(3)
"""

import os
import re
import time

from .fen import four_fields
from .peers import BOOK_DIR, KELDRA, ROOT
from .process import EngineFault, LineProcess

PROMPT = "keldra> "
COMMAND_TIMEOUT = 600.0  # seconds; a deep perft or search takes a while
START_TIMEOUT = 30.0

_TOTAL_PERFT = re.compile(r"total perft = (\d+)\n")
_SUBTOTAL = re.compile(r"^move (\S+) = (\d+)$", re.M)


class ConsoleClient:
    """Keldra at its prompt, by default in the folder that holds the opening books."""

    def __init__(self, path=KELDRA, cwd=None, name="Keldra"):
        if cwd is None:
            cwd = BOOK_DIR if os.path.isdir(BOOK_DIR) else ROOT
        self.process = LineProcess([path], name, cwd=cwd)
        try:
            self.banner = self.read_prompt(START_TIMEOUT)
        except EngineFault:
            self.close()
            raise

    def read_prompt(self, timeout):
        """The output up to the next prompt, the prompt left out."""
        return self.process.read_until(PROMPT, time.monotonic() + timeout)[: -len(PROMPT)]

    def command(self, line, timeout=COMMAND_TIMEOUT):
        """Sends one command line and returns what it printed before the next prompt."""
        self.process.send(line)
        return self.read_prompt(timeout)

    def setfen(self, fen):
        """Sets up a position (the FEN cut to four fields)."""
        return self.command("setfen " + four_fields(fen))

    def getfen(self):
        """The FEN Keldra prints for the current position."""
        return self.command("getfen").strip()

    def new(self):
        """Starts a new game."""
        return self.command("new")

    def play(self, moves):
        """Types the moves one by one; raises EngineFault when one is refused."""
        for m in moves:
            out = self.command(m)
            if "Illegal move" in out:
                raise EngineFault(self.process.name, f"refused {m}: {out.strip()}")

    def perft_text(self, depth, mode="", timeout=COMMAND_TIMEOUT):
        """Runs "perft <mode><depth>"; returns (total, printed text before the total)."""
        self.process.send(f"perft {mode}{depth}")
        m = self.process.read_until(_TOTAL_PERFT, time.monotonic() + timeout)
        self.read_prompt(timeout)
        return int(m.group(1)), m.string[: m.start()]

    def perft(self, depth, timeout=COMMAND_TIMEOUT):
        """The perft total to depth."""
        return self.perft_text(depth, "", timeout)[0]

    def perft_subtotals(self, depth, timeout=COMMAND_TIMEOUT):
        """(total, {move: count}) with the moves in Keldra's order."""
        total, text = self.perft_text(depth, "subtotals ", timeout)
        return total, {mv: int(n) for mv, n in _SUBTOTAL.findall(text)}

    def legal_moves(self):
        """The legal moves, in Keldra's order."""
        return list(self.perft_subtotals(1)[1])

    def close(self):
        """Quits Keldra."""
        self.process.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
