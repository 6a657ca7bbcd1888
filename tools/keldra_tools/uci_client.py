"""Engines spoken to over UCI: the protocol itself, and Fairy-Stockfish's extensions to it.

UciClient knows only the protocol, so it drives any UCI engine given its path and working folder;
FairyStockfish adds the "d" display and "go perft" that the tools use as an independent judge of
positions and legal moves.

    with FairyStockfish() as fairy:
        fairy.set_position(fen, moves)
        total, subtotals = fairy.perft(3)
"""

import re
import time

from .fen import six_fields
from .peers import peer_path
from .process import EngineFault, LineProcess

REPLY_TIMEOUT = 30.0  # seconds for an answer that takes no search
LONG_TIMEOUT = 600.0  # seconds for a deep perft or search

_MOVE_COUNT = re.compile(r"^([a-j]\d+[a-j]\d+[a-z]?): (\d+)$")


class PvLine:
    """One principal variation of a search: depth, score ("cp" or "mate" and its value) and moves."""

    def __init__(self, depth, score_kind, score, moves):
        self.depth = depth
        self.score_kind = score_kind
        self.score = score
        self.moves = moves


class UciClient:
    """A UCI engine, started and set up with the given options; a new game set up at the start."""

    def __init__(self, path, name, cwd=None, options=(), stderr="merge", log=None):
        self.name = name
        self.process = LineProcess([path], name, cwd=cwd, stderr=stderr, log=log)
        try:
            self.send("uci")
            self.wait_for("uciok", REPLY_TIMEOUT)
            for option, value in options:
                self.set_option(option, value)
            # Options such as the variant apply to positions set from here on.
            self.send("ucinewgame")
            self.set_position()
            self.sync()
        except EngineFault:
            self.close()  # no process is left behind by a failed start
            raise

    def send(self, line):
        """Sends one line."""
        self.process.send(line)

    def wait_for(self, line, timeout):
        """The output lines up to the first that reads `line`."""
        return self.process.lines_until(lambda l: l.strip() == line, time.monotonic() + timeout)

    def sync(self, timeout=REPLY_TIMEOUT):
        """Waits until the engine has dealt with everything sent."""
        self.send("isready")
        self.wait_for("readyok", timeout)

    def set_option(self, option, value):
        """Sets an engine option."""
        self.send(f"setoption name {option} value {value}")

    def new_game(self):
        """Clears what the engine learnt from earlier searches."""
        self.send("ucinewgame")
        self.sync()

    def set_position(self, fen=None, moves=()):
        """Sets the position from FEN text (four or six fields; None = start) and moves."""
        line = "position startpos" if fen is None else "position fen " + six_fields(fen)
        if moves:
            line += " moves " + " ".join(moves)
        self.send(line)

    def search(self, depth, timeout=LONG_TIMEOUT):
        """Searches the position to a fixed depth: (best move or None, {multipv number: PvLine})
        with the last exact score of each principal variation."""
        self.send(f"go depth {depth}")
        lines = {}
        deadline = time.monotonic() + timeout
        while True:
            words = self.process.read_line(deadline).split()
            if words[:1] == ["bestmove"]:
                best = words[1] if len(words) > 1 else None
                return (None if best in (None, "(none)", "0000") else best), lines
            pv = parse_pv_line(words)
            if pv is not None:
                lines[pv[0]] = pv[1]

    def search_speed(self, movetime_ms, timeout=LONG_TIMEOUT):
        """Searches the position for movetime_ms milliseconds: (nodes, milliseconds) of the last
        report that gives both (the engine's own count and clock)."""
        self.send(f"go movetime {movetime_ms}")
        nodes = ms = None
        deadline = time.monotonic() + timeout
        while True:
            words = self.process.read_line(deadline).split()
            if words[:1] == ["bestmove"]:
                return nodes, ms
            if words[:1] == ["info"] and "nodes" in words and "time" in words:
                try:
                    nodes = int(words[words.index("nodes") + 1])
                    ms = int(words[words.index("time") + 1])
                except (ValueError, IndexError):
                    pass

    def close(self):
        """Quits the engine."""
        self.process.close("quit")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def parse_pv_line(words):
    """(multipv number, PvLine) of an "info" line with an exact score and a pv, else None."""
    if words[:1] != ["info"] or "pv" not in words or "lowerbound" in words or "upperbound" in words:
        return None
    try:
        i = words.index("score")
        kind, value = words[i + 1], int(words[i + 2])
        depth = int(words[words.index("depth") + 1])
    except (ValueError, IndexError):
        return None
    if kind not in ("cp", "mate"):
        return None
    number = int(words[words.index("multipv") + 1]) if "multipv" in words else 1
    return number, PvLine(depth, kind, value, words[words.index("pv") + 1:])


class PerftClient(UciClient):
    """A UCI engine with a position display ("d", ending in the line that starts with
    `display_end`) and "go perft" that prints each move's count and "Nodes searched"."""

    display_end = "Checkers:"

    def board(self, timeout=REPLY_TIMEOUT):
        """The "d" display: (FEN, the rest of its last line split into words)."""
        self.send("d")
        shown = self.process.lines_until(lambda l: l.startswith(self.display_end), time.monotonic() + timeout)
        fen = next((l[len("Fen: "):].strip() for l in shown if l.startswith("Fen: ")), None)
        if fen is None:
            raise EngineFault(self.name, f"printed no FEN: {shown[-10:]!r}")
        return fen, shown[-1][len(self.display_end):].split()

    def fen(self):
        """The FEN of the current position."""
        return self.board()[0]

    def perft(self, depth, timeout=LONG_TIMEOUT):
        """(total, {move: count}) of the current position, in the engine's order."""
        self.send(f"go perft {depth}")
        shown = self.process.lines_until(lambda l: l.startswith("Nodes searched:"),
                                         time.monotonic() + timeout)
        counts = {}
        for line in shown:
            m = _MOVE_COUNT.match(line)
            if m:
                counts[m.group(1)] = int(m.group(2))
        return int(shown[-1].split(":")[1]), counts

    def legal_moves(self, timeout=REPLY_TIMEOUT):
        """The legal moves of the current position, in the engine's order."""
        return list(PerftClient.perft(self, 1, timeout)[1])


class FairyStockfish(PerftClient):
    """Fairy-Stockfish set to a ten-file variant, with its position display and perft."""

    def __init__(self, path=None, variant="gothic", options=(), stderr="merge", log=None):
        super().__init__(path or peer_path("fairy-stockfish"), "Fairy-Stockfish",
                         options=[("UCI_Variant", variant), *options], stderr=stderr, log=log)


class KeldraUci(PerftClient):
    """Keldra in its UCI mode, set to a variant, driven as the console client is for perft
    comparisons: new, setfen, play, getfen, perft and perft_subtotals on the position built so far."""

    display_end = "In check:"

    def __init__(self, path, variant="gothic", stderr="merge", log=None):
        self.root = None
        self.moves = []
        super().__init__(path, "Keldra", options=[("UCI_Variant", variant)], stderr=stderr, log=log)

    def new(self):
        """The variant's start position."""
        self.setfen(None)

    def setfen(self, fen):
        """The position of a FEN (None: the start)."""
        self.root, self.moves = fen, []
        self.set_position(fen)

    def play(self, moves):
        """Plays moves on from the position built so far."""
        self.moves += list(moves)
        self.set_position(self.root, self.moves)

    def getfen(self):
        """The four FEN fields of the position."""
        return self.fen()

    def perft(self, depth, timeout=LONG_TIMEOUT):
        """The path count of `depth` plies."""
        return self.perft_subtotals(depth, timeout)[0]

    def perft_subtotals(self, depth, timeout=LONG_TIMEOUT):
        """(total, {move: count})."""
        return PerftClient.perft(self, depth, timeout)
