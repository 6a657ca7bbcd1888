"""What counts as a finding: the end of a run (sanitizer report, runaway output, hang, signal, exit
status), and a move listing or FEN printed in a position reached by play that Fairy-Stockfish
(the oracle) or the FEN check does not take."""

import dataclasses
import re
import signal

from keldra_tools.fen import fen_problem
from keldra_tools.process import EngineFault
from keldra_tools.uci_client import FairyStockfish
from .engine_run import OUTPUT_CAP, REPEAT_DISTINCT, REPEAT_LINES

ORACLE_TIMEOUT = 10.0  # seconds Fairy-Stockfish may take to list the moves of a position


class Oracle:
    """Fairy-Stockfish asked for the legal moves of a position (perft 1).

    After one failure it answers no more: a late answer would pass for the next position's."""

    def __init__(self, path):
        self.fairy = FairyStockfish(path, stderr="discard")

    def legal_moves(self, fen, moves=()):
        """Set of legal moves in coordinate text, or None when the oracle fails."""
        if self.fairy is None:
            return None
        try:
            self.fairy.set_position(fen, moves)
            return set(self.fairy.legal_moves(ORACLE_TIMEOUT))
        except EngineFault:
            self.close()
            return None

    def close(self):
        """Ends Fairy-Stockfish."""
        if self.fairy is not None:
            self.fairy.close()
            self.fairy = None


@dataclasses.dataclass
class Finding:
    """A failed run or a wrong listing: its kind, a signature that tells one fault from another,
    the report lines, the session that found it, and where it was saved and cut down to."""

    kind: str
    signature: str
    report: list
    session: object
    path: str = None
    minimal: tuple = None  # (input, books) cut down
    note: str = ""


LISTED_MOVE_RE = re.compile(r"move \d+ ([a-j]\d[a-j]\d[nbracq]?)= quiesce=")
PRINTED_FEN_RE = re.compile(r"([^\s>]+ [wb] [-KQkq]+ (?:-|[a-j]\d))\n")


def check_listing(segment, oracle_ok, oracle):
    """Reads the "moves" listing and the "getfen" answer out of a console segment.

    Returns (the listed moves, whether the oracle was asked, the mismatch or None), a mismatch
    being (kind, text, detail). The oracle is asked only in a position reached by play from a
    known legal one (oracle_ok) with one king a side."""
    listed = LISTED_MOVE_RE.findall(segment)
    fens = PRINTED_FEN_RE.findall(segment)
    if not fens:
        return listed, False, ("bad-fen-output", "getfen printed no FEN line", segment[-300:])
    fen = fens[-1]
    if fen_problem(fen) is not None:
        return listed, False, ("bad-fen-output", "malformed FEN from getfen: " + fen, "")
    board = fen.split()[0]
    if not (oracle_ok and oracle is not None and board.count("K") == 1 and board.count("k") == 1):
        return listed, False, None
    legal = oracle.legal_moves(fen)
    if legal is None or legal == set(listed):
        return listed, legal is not None, None
    missing = sorted(legal - set(listed))
    extra = sorted(set(listed) - legal)
    return listed, True, ("oracle-mismatch", "position %s: engine lacks %s, engine adds %s"
                          % (fen, missing, extra), fen)


SAN_PATTERNS = [
    (b"ERROR: AddressSanitizer", "asan"),
    (b"ERROR: LeakSanitizer", "lsan"),
    (b"runtime error:", "ubsan"),
    (b"UndefinedBehaviorSanitizer", "ubsan"),
    (b"AddressSanitizer", "asan"),
]


def line_shape(line):
    """A line with its move texts replaced, to tell one loop from another."""
    return re.sub(rb"[a-j]\d+[a-j]\d+[nbracq]?", b"<move>", line)


def classify(rc, out, err, hang, flood, repeating=None, searching=False):
    """(kind, signature, report lines) of a finished run; kind None when all went well."""
    text = err.decode("utf-8", "replace")
    for pattern, kind in SAN_PATTERNS:
        if pattern in err:
            return kind, sanitizer_signature(kind, text), report_head(text)
    if repeating is not None:
        line = repeating.decode("latin-1")
        shape = line_shape(repeating).decode("latin-1")
        how = ", searching each time" if searching else ""
        return "runaway-output", "runaway-output repeating %r%s" % (shape, how), [
            "the engine printed %d lines made of at most %d distinct ones, such as %r, without reading input"
            % (REPEAT_LINES, REPEAT_DISTINCT, line)]
    if flood:
        tail = out[-400:].decode("utf-8", "replace").splitlines()[-4:]
        return "runaway-output", "runaway-output", ["more than %d MB on stdout; last lines:" % (OUTPUT_CAP >> 20)] + tail
    if hang:
        tail = out[-400:].decode("utf-8", "replace").splitlines()[-4:]
        return "hang", "hang", ["no end within the session time; last lines of output:"] + tail
    if rc is not None and rc < 0:
        name = signal.Signals(-rc).name if -rc in signal.Signals._value2member_map_ else str(-rc)
        return "signal", "signal-" + name, ["killed by " + name] + text.splitlines()[:6]
    if rc == 1 and b"castling error!" in out:
        return "castling-error", "castling-error", ["exit status 1 after \"castling error!\""]
    if rc not in (0, None):
        return "exit-status", "exit-%d" % rc, ["exit status %d" % rc] + text.splitlines()[:6]
    return None, None, []


def report_head(text, n=12):
    """The report lines from the sanitizer's error line on."""
    lines = [l for l in text.splitlines() if l.strip()]
    start = 0
    for k, l in enumerate(lines):
        if "ERROR:" in l or "runtime error" in l:
            start = k
            break
    return lines[start:start + n]


def sanitizer_signature(kind, text):
    """Kind, error type and the first frame in the engine's own sources."""
    what = ""
    m = re.search(r"ERROR: \w+Sanitizer: ([\w-]+)", text)
    if m:
        what = m.group(1)
    m = re.search(r"(src/[\w.]+:\d+):\d+: runtime error: ([^0-9]*)", text)
    if m:
        return "%s %s %s" % (kind, m.group(1), m.group(2).strip()[:60])
    m = re.search(r"#\d+ 0x[0-9a-f]+ in (\S+) \S*/(src/[\w.]+:\d+)", text)
    frame = "%s %s" % (m.group(1), m.group(2)) if m else ""
    return ("%s %s %s" % (kind, what, frame)).strip()
