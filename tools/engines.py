"""Talking to the two engines the tools use: Keldra's console and Fairy-Stockfish over UCI.

Both are kept as long-lived child processes; every exchange sends one line and reads
until a known marker, so a run can put thousands of questions to the same process.

    with Keldra() as k, Fairy() as f:
        f.set_position(fen)
        k.setfen(fen)
        assert k.perft(3) == f.perft(3)[0]
"""

import os
import re
import select
import subprocess
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KELDRA_BINARY = os.path.join(ROOT, "build", "keldra")
FAIRY_BINARY = "/usr/games/fairy-stockfish"
START_FEN = "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -"

PROMPT = "keldra> "
DEFAULT_TIMEOUT = 600.0


class EngineError(RuntimeError):
    """The engine died, timed out or answered something unexpected."""


def four_fields(fen):
    """A FEN cut to board, side, castling and en passant, the form Keldra reads."""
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


class Process:
    """A child process spoken to line by line, with its output read up to markers."""

    def __init__(self, argv, cwd=None, name=None):
        self.name = name or os.path.basename(argv[0])
        self.proc = subprocess.Popen(
            argv,
            cwd=cwd,
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            bufsize=0,
        )
        self._buffer = ""

    def send(self, line):
        """Writes one line to the engine."""
        try:
            self.proc.stdin.write((line + "\n").encode())
            self.proc.stdin.flush()
        except BrokenPipeError as e:
            raise EngineError(f"{self.name} has exited (sending {line!r})") from e

    def read_until(self, marker, timeout=DEFAULT_TIMEOUT):
        """Reads until `marker` (a string, or a compiled regular expression) has arrived.

        Returns the text up to and including the marker, or the match object for a
        regular expression (its .string holds that text). Output after the marker stays
        buffered for the next read."""
        deadline = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while True:
            found = self._find(marker)
            if found is not None:
                return found
            left = deadline - time.monotonic()
            if left <= 0:
                raise EngineError(f"{self.name}: no {self._describe(marker)} within {timeout} s; "
                                  f"last output: {self._buffer[-500:]!r}")
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                continue
            chunk = os.read(fd, 1 << 16)
            if not chunk:
                raise EngineError(f"{self.name} has exited waiting for {self._describe(marker)}; "
                                  f"last output: {self._buffer[-500:]!r}")
            self._buffer += chunk.decode(errors="replace")

    def _find(self, marker):
        if isinstance(marker, str):
            i = self._buffer.find(marker)
            if i < 0:
                return None
            end = i + len(marker)
            text, self._buffer = self._buffer[:end], self._buffer[end:]
            return text
        m = marker.search(self._buffer)
        if m is None:
            return None
        text, self._buffer = self._buffer[:m.end()], self._buffer[m.end():]
        return marker.search(text)

    @staticmethod
    def _describe(marker):
        return repr(marker if isinstance(marker, str) else marker.pattern)

    def close(self, quit_command="quit"):
        """Asks the engine to quit, and ends it if it does not."""
        if self.proc.poll() is None:
            try:
                self.send(quit_command)
                self.proc.stdin.close()
            except (EngineError, OSError):
                pass
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


_TOTAL_PERFT = re.compile(r"total perft = (\d+)\n")
_SUBTOTAL = re.compile(r"^move (\S+) = (\d+)$", re.M)


class Keldra(Process):
    """Keldra's console. Every command is sent on a line of its own; the prompt printed
    before the engine reads the next word marks the end of that command's output."""

    def __init__(self, binary=KELDRA_BINARY, cwd=None):
        if cwd is None:
            books = os.path.join(ROOT, "books")
            cwd = books if os.path.isdir(books) else ROOT
        super().__init__([binary], cwd=cwd, name="keldra")
        self.banner = self.read_until(PROMPT)

    def command(self, line, timeout=DEFAULT_TIMEOUT):
        """Sends one command line and returns what it printed before the next prompt."""
        self.send(line)
        return self.read_until(PROMPT, timeout)[: -len(PROMPT)]

    def setfen(self, fen):
        return self.command("setfen " + four_fields(fen))

    def getfen(self):
        return self.command("getfen").strip()

    def new(self):
        return self.command("new")

    def play(self, moves):
        """Types the moves one by one; raises EngineError when one is refused."""
        for m in moves:
            out = self.command(m)
            if "Illegal move" in out:
                raise EngineError(f"keldra refused {m}: {out.strip()}")

    def perft_text(self, depth, mode="", timeout=DEFAULT_TIMEOUT):
        """Runs "perft <mode><depth>"; returns (total, printed text before the total)."""
        self.send(f"perft {mode}{depth}")
        m = self.read_until(_TOTAL_PERFT, timeout)
        self.read_until(PROMPT, timeout)
        text = m.string[: m.start()]
        if text.startswith(PROMPT):
            text = text[len(PROMPT):]
        return int(m.group(1)), text

    def perft(self, depth, timeout=DEFAULT_TIMEOUT):
        return self.perft_text(depth, "", timeout)[0]

    def perft_subtotals(self, depth, timeout=DEFAULT_TIMEOUT):
        """(total, {move: count}) with the moves in Keldra's order."""
        total, text = self.perft_text(depth, "subtotals ", timeout)
        return total, {mv: int(n) for mv, n in _SUBTOTAL.findall(text)}

    def legal_moves(self):
        return list(self.perft_subtotals(1)[1])


_NODES = re.compile(r"Nodes searched: (\d+)\n")
_PERFT_LINE = re.compile(r"^([a-j]\d+[a-j]\d+[a-z]?): (\d+)$", re.M)
_FEN_LINE = re.compile(r"^Checkers:[^\n]*\n", re.M)


class Fairy(Process):
    """Fairy-Stockfish over UCI, set to the ten-file variant."""

    def __init__(self, binary=FAIRY_BINARY, variant="gothic"):
        super().__init__([binary], name="fairy-stockfish")
        self.send("uci")
        self.read_until("uciok\n")
        self.send(f"setoption name UCI_Variant value {variant}")
        # The variant applies to positions set from here on, not to the one already there.
        self.send("ucinewgame")
        self.set_position()
        self.sync()

    def sync(self):
        self.send("isready")
        self.read_until("readyok\n")

    def set_position(self, fen=None, moves=()):
        """Sets the position from FEN text (four or six fields; None = start) and moves."""
        line = "position startpos" if fen is None else "position fen " + six_fields(fen)
        if moves:
            line += " moves " + " ".join(moves)
        self.send(line)

    def board(self):
        """The "d" display: (FEN, list of checking squares)."""
        self.send("d")
        m = self.read_until(_FEN_LINE)
        text = m.string
        fen = re.search(r"^Fen: (.*)$", text, re.M)
        if fen is None:
            raise EngineError(f"fairy-stockfish printed no FEN: {text[-500:]!r}")
        checkers = text[m.start():].split(":", 1)[1].split()
        return fen.group(1).strip(), checkers

    def fen(self):
        return self.board()[0]

    def in_check(self):
        return bool(self.board()[1])

    def perft(self, depth, timeout=DEFAULT_TIMEOUT):
        """(total, {move: count}) of the current position, in Fairy-Stockfish's order."""
        self.send(f"go perft {depth}")
        m = self.read_until(_NODES, timeout)
        return int(m.group(1)), {mv: int(n) for mv, n in _PERFT_LINE.findall(m.string)}

    def legal_moves(self):
        return list(self.perft(1)[1])

    def close(self):
        super().close("quit")
