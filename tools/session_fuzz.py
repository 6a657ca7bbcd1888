#!/usr/bin/env python3
"""Robustness fuzzer: random console and xboard sessions against a sanitizer build of the engine.

Each session starts build-asan/keldra in a fresh temporary folder (sometimes with small, often
malformed, opening books there) and talks to it: random commands with odd arguments, FENs built to
break the reader, long words, binary bytes, CR-LF line ends, and games that go on to the end of
the game history, played with moves taken from the engine's own "moves" listing (console) or its
"Hint:" answers (xboard). Any sanitizer report, crash, unexpected exit status, hang or runaway
output is a finding; so is a "moves" listing that differs from Fairy-Stockfish's legal moves in a
position reached by play. Each failing input is saved under /tmp/keldra-fuzz/, cut down to a
small input by delta debugging over its lines when that is cheap, and summarised at the end.

Search work is kept tiny: a model of the engine's input reader follows every byte sent and
refuses any input that could start a search without a small depth or time limit in force (the
engine's default clock gives three minutes a move), a perft deeper than a few plies, or a move
listing in a crowded position, so that a session running out of time is a real hang.

    tools/session-fuzz --seed 7                  # a few minutes, stops at the first finding
    tools/session-fuzz --seed 7 --minutes 15 --keep-going
    tools/session-fuzz --sessions 200 --jobs 4
    tools/session-fuzz --replay /tmp/keldra-fuzz/<finding>     # runs a saved input again
    tools/session-fuzz --cut /tmp/keldra-fuzz/<finding>        # cuts a saved input down (again)
"""

import argparse
import copy
import fcntl
import glob
import os
import queue
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD_DIR = os.path.join(ROOT, "build-asan")
ENGINE = os.path.join(BUILD_DIR, "keldra")
OUT_DIR = "/tmp/keldra-fuzz"
FAIRY = "/usr/games/fairy-stockfish"
CMAKE_FLAGS = [
    "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
    "-DKELDRA_SANITIZE=ON",
]
# Distinct exit codes, so that a sanitizer stop can never pass for the engine's own status 1.
SAN_ENV = {
    "ASAN_OPTIONS": "exitcode=86:abort_on_error=0:detect_leaks=1:allocator_may_return_null=0",
    "UBSAN_OPTIONS": "exitcode=87:print_stacktrace=1:halt_on_error=1",
}
MIN_SEARCH_DEPTH = 1  # "sd" refuses anything lower
OUTPUT_CAP = 32 * 1024 * 1024  # more than this on stdout is runaway output
# So are this many lines in a row made of a dozen distinct ones: an endless loop (no session's
# input asks for that much).
REPEAT_LINES = 3000
REPEAT_DISTINCT = 12
BOOK_NAMES = ("book_ambrel_white.txt", "book_ambrel_black.txt")
START_FEN = "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -"

# Legal positions, one king a side, the side not to move not in check: the fuzzer checks the
# engine's move listing against the oracle only in positions reached by play from these.
SANE_FENS = [
    START_FEN,
    "r1q2r2k1/p1p1p3pp/10/5p1p2/2P2P3P/2PC3PK1/P2B1Nc3/1R1Q5R w - -",
    "r4k3r/pppppppppp/10/10/10/10/PPPPPPPPPP/R4K3R w KQkq -",
    "r4k3r/pppppppppp/10/10/10/10/PPPPPPPPPP/R4K3R b KQkq -",
    "5k4/1P6P1/10/10/10/10/1p6p1/5K4 w - -",
    "5k4/1P6P1/10/10/10/10/1p6p1/5K4 b - -",
    "rnbqckabnr/ppp1pppppp/10/10/2Pp6/10/PP1PPPPPPP/RNBQCKABNR b KQkq c3",
    "rnbqckabnr/pppp1ppppp/10/3Pp5/10/10/PPP1PPPPPP/RNBQCKABNR w KQkq e6",
    "10/4k5/10/10/10/10/4K5/10 w - -",
    "r1bqckab1r/pppp1ppppp/2n4n2/4p5/4P5/2N4N2/PPPP1PPPPP/R1BQCKAB1R w KQkq -",
    "5k4/10/10/10/10/10/5q4/5K4 w - -",
    "k9/2Q7/1K8/10/10/10/10/10 b - -",
    "k9/1Q8/1K8/10/10/10/10/10 b - -",
    "r3k4r/pp1a1c1ppp/2n2q2n1/3pp5/3PP5/2N2Q2N1/PP1A1C1PPP/R3K4R w - -",
    "r4k3r/1P8/10/10/10/10/1p8/R4K3R w KQkq -",
    # Pins, en passant along a pinned rank, castling through or out of check: the legality test's edges.
    "10/10/10/K2Pp4r/10/10/10/5k4 w - e6",
    "5k4/10/10/r2pP4K/10/10/10/10 w - d6",
    "4k5/10/10/1K2Pp3q/10/10/10/10 w - f6",
    "5k2r1/10/10/10/10/10/10/R4K3R w KQ -",
    "k4r4/10/10/10/10/10/10/R4K3R w KQ -",
    "r4k3r/10/10/10/10/10/10/5K2R1 b kq -",
    "5k4/10/10/10/1b8/10/3N6/4K5 w - -",
    "5k4/10/10/10/10/10/3c6/5K4 w - -",
    "5k4/10/10/10/10/10/4a5/5K4 w - -",
    "5k4/10/10/10/2a7/10/10/5K3R w K -",
]
SANE_SET = {f.encode() for f in SANE_FENS}
# Opening lines used when the oracle is missing; each move legal in turn.
FALLBACK_LINES = [
    "e2e4 e7e5 i1h3 b8c6".split(),
    "i1j3 e7e6".split(),
    "b1c3 i8h6 d2d4 d7d5".split(),
    "e2e4 e7e5 g1f3 b8c6 h1c6".split(),
    "f2f4 f7f5".split(),
]

INT_MAX = 2 ** 31 - 1
INT_MIN = -(2 ** 31)
UNLIMITED_MS = 33554432
PLAY_BY_TIME_DEPTH = 32
GAME_HISTORY_SIZE = 400
SEARCH_MS_BOUND = 1000  # a search limit counts as small up to this many milliseconds a move
SEARCH_BUDGET_MS = 8000  # and all the searches a session may start together
DEPTH_SEARCH_MS = 5  # what a search of depth 3 or less costs, about
SPACE = b" \t\n\r\v\f"
LINE_BLANK = b" \t\r\v\f"


def sat(v):
    return max(INT_MIN, min(INT_MAX, v))


def cdiv(a, b):
    """Integer division truncating toward zero, as in C."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def cstr(b):
    """What C string functions see of a buffer: everything before the first NUL."""
    i = b.find(b"\0")
    return b if i < 0 else b[:i]


# ---------------------------------------------------------------------------------------------
# Model of the engine's input reader.


class NeedMore(Exception):
    """The input so far ends inside a command."""


class Refused(Exception):
    """The input could start slow work: a search without a small limit, a deep perft, ..."""


class InputModel:
    """Follows the bytes sent to the engine the way its console and xboard readers take them.

    It tracks what bounds a search (clock, depth, move time), what kind of position is on the
    board (a known legal one, an odd one, a crowded one) and whether the computer may be playing,
    and raises Refused at the first command that could start long work."""

    def __init__(self):
        self.buf = b""
        self.mode = "console"
        self.ended = False
        self.pending = None  # the word that "help <word>" gave back
        self.clock = 5400000
        # (depth, move time) pairs the engine may hold: a think with a clock running sets its own.
        self.limits = {(0, 0)}
        self.position = "sane"  # sane | odd | crowded
        self.oracle_ok = True  # position reached by play from a known legal one
        self.computer_on = False
        self.partial = False  # the input sent so far ends inside a command
        self.search_ms = 0  # the most all searches started so far may have taken

    # --- safety rules

    def search_is_small(self):
        if self.clock != 0:
            return cdiv(self.clock, 30) <= SEARCH_MS_BOUND
        for depth, ms in self.limits:
            if depth <= 0 or ms <= SEARCH_MS_BOUND:
                continue
            if self.position == "sane" and depth <= 3:
                continue
            if self.position == "odd" and depth <= 1:
                continue
            return False
        return True

    def search_cost(self):
        if self.clock != 0:
            return max(0, cdiv(self.clock, 30)) + 1
        cost = 1
        for depth, ms in self.limits:
            if depth > 0:
                cost = max(cost, min(max(ms, 0), DEPTH_SEARCH_MS if depth <= 3 else ms) + 1)
        return cost

    def think(self, what):
        if not self.search_is_small():
            raise Refused(what)
        self.search_ms += self.search_cost()
        if self.search_ms > SEARCH_BUDGET_MS:
            raise Refused("search time budget")
        if self.clock != 0:
            self.limits.add((PLAY_BY_TIME_DEPTH, cdiv(self.clock, 30)))

    def maybe_think(self, what):
        if self.computer_on:
            self.think(what)

    def set_position(self, fen):
        board = fen.split(b" ")[0]
        if fen in SANE_SET:
            self.position = "sane"
            self.oracle_ok = True
            return
        sliders = sum(board.count(c) for c in b"qcarbQCARB")
        self.position = "crowded" if sliders > 6 else "odd"
        self.oracle_ok = False

    def check_perft(self, depth):
        if depth <= 0 or depth > GAME_HISTORY_SIZE:
            return
        limit = {"sane": 3, "odd": 2, "crowded": 2}[self.position]
        if depth > limit:
            raise Refused("perft %d" % depth)

    # --- console reader, one C function each

    def _getc(self, i, final):
        if i < len(self.buf):
            return self.buf[i], i + 1
        if final:
            return None, i
        raise NeedMore()

    def _skip_space(self, i, final):
        while True:
            c, j = self._getc(i, final)
            if c is None or c not in SPACE:
                return c, i
            i = j

    def _read_run(self, i, final):
        out = bytearray()
        while True:
            c, j = self._getc(i, final)
            if c is None or c in SPACE:
                return bytes(out), i
            if len(out) < 255:
                out.append(c)
            i = j

    def _read_word(self, i, final):
        if self.pending is not None:
            w = self.pending
            self.pending = None
            return w, i
        c, i = self._skip_space(i, final)
        if c is None:
            return None, i
        return self._read_run(i, final)

    def _read_int(self, i, final):
        c, i = self._skip_space(i, final)
        if c is None:
            return None, i
        c, i = self._getc(i, final)
        negative = False
        if c in (ord("+"), ord("-")):
            negative = c == ord("-")
            c, i = self._getc(i, final)
        if c is None or not (48 <= c <= 57):
            if c is not None:
                i -= 1
            return None, i
        v = 0
        while c is not None and 48 <= c <= 57:
            if v <= INT_MAX:
                v = v * 10 + (c - 48)
            c, i = self._getc(i, final)
        if c is not None:
            i -= 1
        return sat(-v if negative else v), i

    def _read_rest_of_line(self, i, final):
        _, i = self._skip_space(i, final)
        out = bytearray()
        while True:
            c, i = self._getc(i, final)
            if c is None or c == 10:
                break
            if len(out) < 255:
                out.append(c)
        while out and out[-1] == 13:
            out.pop()
        return bytes(out), i

    def _read_word_on_line(self, i, final):
        while True:
            c, j = self._getc(i, final)
            if c is None or c not in LINE_BLANK:
                break
            i = j
        if c is None or c == 10:
            return None, i
        return self._read_run(i, final)

    def _console_command(self, i, final):
        word, i = self._read_word(i, final)
        if word is None:
            self.ended = True
            return i
        self.partial = True  # until the command is complete
        w = cstr(word)
        if w in (b"on", b"go"):
            self.computer_on = True
            self.think(w.decode())
        elif w == b"off":
            self.computer_on = False
        elif w in (b"st", b"sd", b"time"):
            n, i = self._read_int(i, final)
            if n is not None:
                if w == b"st":
                    self.clock = 0
                    self.limits = {(PLAY_BY_TIME_DEPTH, sat(n * 1000))}
                elif w == b"sd":
                    if n >= MIN_SEARCH_DEPTH:  # a lower depth is refused, the setting kept
                        self.clock = 0
                        self.limits = {(n, UNLIMITED_MS)}
                else:
                    self.clock = sat(n * 10)
        elif w in (b"undo", b"back"):
            pass  # the computer stops only when there was a move to take back
        elif w == b"redo" or w == b"null":
            self.oracle_ok = False
            self.maybe_think(w.decode())
        elif w == b"new":
            self.computer_on = False
            self.set_position(START_FEN.encode())
        elif w == b"bench":
            self.computer_on = False
            self.clock = 0
            self.limits = {(8, UNLIMITED_MS)}
            self.set_position(START_FEN.encode())
        elif w in (b"bye", b"quit", b"q"):
            self.ended = True
        elif w == b"xboard":
            self.mode = "xboard"
            self.computer_on = False
            self.set_position(START_FEN.encode())
        elif w in (b"moves", b"caps"):
            if self.position == "crowded":
                raise Refused("listing in a crowded position")
        elif w == b"perft":
            line, i = self._read_rest_of_line(i, final)
            p = cstr(line)
            for mode in (b"subtotals", b"lines", b"mates"):
                if p.startswith(mode):
                    p = p[len(mode):]
                    break
            depth = parse_int(p)
            self.check_perft(0 if depth is None else depth)
        elif w == b"setfen":
            line, i = self._read_rest_of_line(i, final)
            self.set_position(cstr(line))
            self.maybe_think("setfen")
        elif w == b"help":
            other, i = self._read_word_on_line(i, final)
            if other is not None and cstr(other) not in (b"debug", b"benchmark"):
                self.pending = cstr(other)[:255]
        elif w in (b"his", b"clock", b"d", b"getfen", b"fen", b"reset", b"eval", b"material", b"ranks",
                   b"pl"):
            pass
        else:
            self.maybe_think("move " + repr(w[:20]))
        return i

    # --- xboard reader

    def _xboard_line(self, i, final):
        rest = self.buf[i:]
        nl = rest.find(b"\n", 0, 255)
        if nl >= 0:
            line = rest[:nl + 1]
        elif len(rest) >= 255:
            # An overlong line: its first 255 characters count, the rest up to the line end is skipped.
            end = rest.find(b"\n", 255)
            if end < 0 and not final:
                self.partial = True
                raise NeedMore()
            line = rest[:255]
            i += (end + 1 if end >= 0 else len(rest)) - len(line)
        elif final:
            if not rest:
                self.ended = True
                return i
            line = rest
        else:
            self.partial = bool(rest.strip(b"\n"))
            raise NeedMore()
        i += len(line)
        if line[:1] == b"\n":
            return i
        text = cstr(line)
        word = first_word(text)
        if not word:
            return i
        if word == b"new":
            self.set_position(START_FEN.encode())
            self.computer_on = True
        elif word == b"quit":
            self.ended = True
        elif word == b"force":
            self.computer_on = False
        elif word in (b"white", b"black"):
            self.computer_on = True
            self.oracle_ok = False
        elif word in (b"st", b"sd", b"time"):
            n = parse_int(text[len(word):]) if text.startswith(word) else None
            if n is not None:
                if word == b"st":
                    self.clock = 0
                    self.limits = {(PLAY_BY_TIME_DEPTH, sat(n * 1000))}
                elif word == b"sd":
                    if n >= MIN_SEARCH_DEPTH:  # a lower depth is refused, the setting kept
                        self.clock = 0
                        self.limits = {(n, UNLIMITED_MS)}
                else:
                    self.clock = sat(n * 10)
                    self.limits = {(PLAY_BY_TIME_DEPTH, cdiv(self.clock, 30))}
        elif word in (b"go", b"hint"):
            if word == b"go":
                self.computer_on = True
            self.think(word.decode())
        elif word in (b"undo", b"remove"):
            self.maybe_think(word.decode())
        elif word in (b"xboard", b"otim", b"post", b"nopost", b"his"):
            pass
        else:
            self.maybe_think("line " + repr(word[:20]))
        return i

    def feed(self, data, final=False):
        """Takes more input; raises Refused (the model is then unusable: work on a copy)."""
        self.buf += data
        i = 0
        while not self.ended:
            saved_pending = self.pending
            self.partial = False
            try:
                if self.mode == "console":
                    i = self._console_command(i, final)
                else:
                    i = self._xboard_line(i, final)
            except NeedMore:
                self.pending = saved_pending
                break
            self.buf = self.buf[i:]
            i = 0
            self.partial = False
        if self.ended:
            self.buf = b""

    def accepts(self, data, final=False):
        """Whether data may follow what was sent; on success the model moves past it."""
        trial = copy.deepcopy(self)
        try:
            trial.feed(data, final)
            if not final:
                # A command left open is taken as it stands if the input ends here: that must be
                # harmless too, because later input that would make it harmful is never sent.
                copy.deepcopy(trial).feed(b"", final=True)
        except Refused:
            return False
        self.__dict__.update(trial.__dict__)
        return True


def parse_int(p):
    """The engine's parse_int: optional blanks, sign and digits, saturated; None without digits."""
    k = 0
    while k < len(p) and p[k] in SPACE:
        k += 1
    negative = False
    if k < len(p) and p[k] in b"+-":
        negative = p[k] == ord("-")
        k += 1
    if k >= len(p) or not (48 <= p[k] <= 57):
        return None
    v = 0
    while k < len(p) and 48 <= p[k] <= 57:
        if v <= INT_MAX:
            v = v * 10 + (p[k] - 48)
        k += 1
    return sat(-v if negative else v)


def first_word(text):
    k = 0
    while k < len(text) and text[k] in SPACE:
        k += 1
    j = k
    while j < len(text) and text[j] not in SPACE:
        j += 1
    return text[k:j][:255]


# ---------------------------------------------------------------------------------------------
# Random input.

FILES = "abcdefghij"
CONSOLE_SIMPLE = ["off", "clock", "undo", "back", "redo", "new", "d", "his", "getfen", "fen", "reset",
                  "eval", "material", "ranks", "pl", "null", "moves", "caps", "undo", "redo", "null"]
XBOARD_SIMPLE = ["new", "force", "white", "black", "undo", "remove", "post", "nopost", "his", "otim 100",
                 "otim", "otim -5", "xboard", "protover 2", "level 40 5 0", "level 0 0:30 2",
                 "result 1-0 {White mates}", "result 1/2-1/2 {Draw}", "accepted setboard", "ping 7",
                 "usermove e2e4", "random", "computer", "easy", "hard", "?", "draw", "edit", "#",
                 "bk", "name someone", "variant gothic", "setboard " + START_FEN, "."]
ODD_NUMBERS = ["-1", "-5", "-0", "+3", "00001", "2147483647", "2147483648", "-2147483648", "-2147483649",
               "4294967296", "4294967297", "99999999999999999999999", "1e3", "3abc", "abc", "", "-", "+",
               "--2", "0x10", "  7", "\t2", "12345678901234567890123456789012345678901234567890",
               "7654321", "-99999999999"]
PROMOTIONS = "nbracqNBRACQkKpPx"


def sometimes(rng, p):
    return rng.random() < p


def random_bytes(rng, n, newline_ok=False):
    out = bytearray()
    for _ in range(n):
        c = rng.randrange(256)
        if c == 10 and not newline_ok:
            c = 0
        out.append(c)
    return bytes(out)


def random_word(rng):
    alphabet = "abcdefghijklmnopqrstuvwxyz0123456789-+=/#.!?@KQRBNACPkqrbnacp"
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(1, 20)))


def random_square(rng, wild=False):
    if wild:
        return rng.choice("abcdefghijklz`" + "ABJ") + rng.choice("0123456789")
    return rng.choice(FILES) + str(rng.randint(1, 8))


def random_coord_move(rng):
    r = rng.random()
    if r < 0.4:  # a pawn step onto the last rank, with odd letters
        f = rng.choice(FILES)
        frm, to = (f + "7", f + "8") if sometimes(rng, 0.5) else (f + "2", f + "1")
        return frm + to + rng.choice(["", "", rng.choice(PROMOTIONS), rng.choice(PROMOTIONS) * 2])
    if r < 0.6:
        return rng.choice(["f1i1", "f1c1", "f8i8", "f8c8", "f1j1", "f1a1", "f8j8", "f8a8", "f1h1", "f1d1"])
    if r < 0.8:
        return random_square(rng, True) + random_square(rng, True)
    return random_square(rng) + random_square(rng) + rng.choice(["", "", "q", "x", "=", "e5", "+"])


def long_word(rng):
    n = rng.choice([254, 255, 256, 257, 300, 511, 1000, 4000])
    kind = rng.random()
    if kind < 0.3:
        return "e2e4" + "x" * (n - 4)
    if kind < 0.5:
        return "setfen" + "p" * n
    if kind < 0.7:
        return "9" * n
    return "".join(rng.choice("abcdefghij12345678qQ/") for _ in range(n))


def console_number(rng, small_only=False):
    if small_only or sometimes(rng, 0.7):
        return rng.choice(["0", "1", "2", "3", "-1", "-7", "10", "30", "100"])
    return rng.choice(ODD_NUMBERS)


def safe_limit(rng, mode, position, cheap=False):
    """A command bounding every search from here on to a few milliseconds."""
    if cheap:
        return rng.choice(["sd 1", "st 0", "st -1", "sd 0"])
    depth_max = 3 if position == "sane" else 1
    timed = ["st 0", "st -1", "time 10", "time 30", "time 60", "time -5", "sd 0", "sd -3"]
    if mode == "xboard":
        timed += ["time 0", "time 100", "sd  2" if depth_max >= 2 else "sd 1", "sd +1", "sd\t1", "sd 01"]
    depths = ["sd %d" % d for d in range(1, depth_max + 1)]
    if position == "crowded":
        choice = rng.choice(timed)
    elif sometimes(rng, 0.6):
        choice = rng.choice(depths)
    else:
        choice = rng.choice(timed)
    if sometimes(rng, 0.01):
        choice = "st 1"
    if sometimes(rng, 0.02):
        choice = "time 300"
    return choice


def fen_board(rng, crowded=False):
    """A random board field, legal-looking or not."""
    letters = "pnbrackqPNBRACKQ"
    ranks = []
    nranks = 8 if sometimes(rng, 0.85) else rng.choice([0, 1, 7, 9, 12, 20])
    for r in range(nranks):
        row = ""
        squares = 0
        width = 10 if sometimes(rng, 0.85) else rng.choice([9, 11, 15])
        while squares < width:
            if sometimes(rng, 0.6 if not crowded else 0.1):
                run = rng.randint(1, width - squares)
                row += str(run)
                squares += run
            else:
                row += rng.choice(letters)
                squares += 1
        if sometimes(rng, 0.03):
            row += rng.choice(["0", "99999999999999999999", "00", "-1", "x", "?"])
        ranks.append(row)
    return "/".join(ranks)


def adversarial_fen(rng):
    """FEN text built to reach the reader's limits."""
    r = rng.random()
    if r < 0.15:  # thirteen or more of one kind
        p = rng.choice("pnbrackqPNBRACKQ")
        if p in "pP":
            board = "10/" + p * 10 + "/" + p * 10 + "/" + p * 3 + "7/10/10/10/10"
        else:
            board = p * 10 + "/" + p * 5 + "5/10/10/10/10/10/10"
        board = board if sometimes(rng, 0.5) else board.replace("10/10/10/10", "10/10/10/4K5", 1)
    elif r < 0.25:  # pawns on the back ranks
        board = rng.choice(["PPPPPPPPPP", "pppppppppp", "5k4"]) + "/10/10/10/10/10/10/" + \
            rng.choice(["PPPPPPPPPP", "pppppppppp", "5K4"])
    elif r < 0.35:  # no kings, or many
        board = rng.choice(["10/10/10/10/10/10/10/10", "KKKKKKKKKK/10/10/10/10/10/10/kkkkkkkkkk",
                            "k9/k9/10/10/10/10/K9/K9", "5k4/10/10/10/10/10/10/10",
                            "rnbqc1abnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQC1ABNR"])
    elif r < 0.45:  # overlong digit runs
        board = rng.choice(["99999999999999999999p/10", "1" * 60, "0/0/0/0/0/0/0/0", "9p/9P/00",
                            "2147483647K/10", "4294967296k/4294967306K", "10000000000000000000000000k"])
    elif r < 0.55:
        board = "".join(rng.choice("pnbrackqPNBRACKQ0123456789/ -wbKQkq") for _ in range(rng.randint(1, 80)))
    else:
        board = fen_board(rng, crowded=sometimes(rng, 0.2))
    side = rng.choice(["w", "b", "w", "b", "", "x", "W", "B", "wb", "-"])
    castle = rng.choice(["KQkq", "-", "", "K", "Q", "k", "q", "Kk", "Qq", "qkQK", "KQkqX", "KKK", "kq",
                         "KQ", "X", "KQkqKQkq", "Kq"])
    ep = rng.choice(["-", "", random_square(rng), random_square(rng), random_square(rng, True),
                     "e3x", "a", "-x", "j8", "a1", "k9"])
    fields = [board, side, castle, ep]
    cut = rng.choice([4, 4, 4, 3, 2, 1, 5])
    fields = fields[:cut] if cut <= 4 else fields + [rng.choice(["0 1", "12", "x"])]
    sep = rng.choice([" ", " ", "  ", "\t"])
    text = sep.join(fields)
    if sometimes(rng, 0.08):
        text += " " + "x" * rng.choice([200, 260, 600])
    if sometimes(rng, 0.05):
        text = text.replace("/", "//", 1)
    return text


def castled_board_fen(rng):
    """Castling fields against kings and rooks at home or not."""
    white_home = sometimes(rng, 0.5)
    black_home = sometimes(rng, 0.5)
    top = "r4k3r" if black_home else rng.choice(["5k4", "r8r", "1r3k3r", "r4k4", "k9"])
    bottom = "R4K3R" if white_home else rng.choice(["5K4", "R8R", "R4K2R1", "4K4R", "K9"])
    middle = rng.choice(["10/10/10/10/10/10", "pppppppppp/10/10/10/10/PPPPPPPPPP",
                         "10/10/3b6/10/10/10", "10/10/10/10/10/5r4"])
    castle = rng.choice(["KQkq", "K", "q", "Kq", "-", "Qk"])
    return "%s/%s/%s %s %s -" % (top, middle, bottom, rng.choice("wb"), castle)


def ep_fen(rng):
    """En passant fields on any square, with either side to move."""
    base = rng.choice([START_FEN.split(" ")[0], "5k4/10/10/3pP5/3Pp5/10/10/5K4",
                       "rnbqckabnr/ppp1pppppp/10/10/2Pp6/10/PP1PPPPPPP/RNBQCKABNR"])
    return "%s %s %s %s" % (base, rng.choice("wb"), rng.choice(["KQkq", "-"]), random_square(rng))


def random_fen(rng):
    r = rng.random()
    if r < 0.35:
        return rng.choice(SANE_FENS)
    if r < 0.45:
        return castled_board_fen(rng)
    if r < 0.55:
        return ep_fen(rng)
    if r < 0.65:  # a known position with a few characters changed
        s = list(rng.choice(SANE_FENS))
        for _ in range(rng.randint(1, 4)):
            k = rng.randrange(len(s))
            s[k] = rng.choice("pnbrackqPNBRACKQ0123456789/ wb-")
        return "".join(s)
    return adversarial_fen(rng)


# Knight moves out and back for each side: from the start position a game of any length.
SHUFFLES = [("b1c3", "c3b1"), ("b1a3", "a3b1"), ("i1h3", "h3i1"), ("i1j3", "j3i1")]
BLACK_SHUFFLES = [("b8c6", "c6b8"), ("b8a6", "a6b8"), ("i8h6", "h6i8"), ("i8j6", "j6i8")]
# Commands worth trying with the game history full or nearly so.
FULL_HISTORY_CONSOLE = ["moves", "caps", "perft 1", "perft subtotals1", "perft mates1", "perft lines1", "his",
                        "null", "redo", "undo", "redo", "on", "go", "b8c6", "c3b1", "d", "eval", "getfen",
                        "perft 2", "null", "undo", "undo", "redo", "redo", "redo"]
FULL_HISTORY_XBOARD = ["go", "hint", "undo", "remove", "his", "b8c6", "c3b1", "force", "white", "black",
                       "new", "go", "undo", "undo"]


def shuffle_moves(rng, plies):
    w = rng.choice(SHUFFLES)
    b = rng.choice(BLACK_SHUFFLES)
    cycle = [w[0], b[0], w[1], b[1]]
    return [cycle[k % 4] for k in range(plies)]


def line_end(rng):
    r = rng.random()
    if r < 0.8:
        return "\n"
    if r < 0.96:
        return "\r\n"
    return "\r"


# ---------------------------------------------------------------------------------------------
# Books.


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


# ---------------------------------------------------------------------------------------------
# The oracle.


class Oracle:
    """Fairy-Stockfish asked for the legal moves of a position (perft 1)."""

    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._reader, daemon=True).start()
        self._send("uci\nsetoption name UCI_Variant value gothic\nisready\n")
        if not self._until(lambda l: l == "readyok", 10):
            raise RuntimeError("oracle did not start")

    def _reader(self):
        for line in self.p.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def _send(self, text):
        self.p.stdin.write(text)
        self.p.stdin.flush()

    def _until(self, done, timeout, collect=None):
        end = time.time() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.01, end - time.time()))
            except queue.Empty:
                return False
            if line is None:
                return False
            if done(line):
                return True
            if collect is not None:
                collect.append(line)

    def legal_moves(self, fen, moves=()):
        """Set of legal moves in coordinate text, or None when the oracle fails."""
        try:
            cmd = "position fen %s" % fen
            if moves:
                cmd += " moves " + " ".join(moves)
            self._send(cmd + "\ngo perft 1\n")
            got = []
            if not self._until(lambda l: l.startswith("Nodes searched"), 10, got):
                return None
        except (OSError, ValueError):
            return None
        return {m.group(1) for m in (re.match(r"^([a-j]\d+[a-j]\d+[a-z]?): \d+$", l) for l in got) if m}

    def close(self):
        try:
            self.p.stdin.write("quit\n")
            self.p.stdin.flush()
            self.p.wait(timeout=2)
        except (OSError, ValueError, subprocess.TimeoutExpired):
            self.p.kill()


# ---------------------------------------------------------------------------------------------
# Running the engine.


def cpu_ticks(pid):
    """(state letter, user + system ticks) of a live process, or None."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            s = f.read()
    except OSError:
        return None
    fields = s[s.rindex(")") + 2:].split()
    return fields[0], int(fields[11]) + int(fields[12])


class EngineRun:
    """One engine process: input written without blocking, both outputs collected."""

    def __init__(self, exe, cwd, deadline, stdin_path=None):
        env = dict(os.environ)
        env.update(SAN_ENV)
        self.deadline = deadline
        stdin = open(stdin_path, "rb") if stdin_path else subprocess.PIPE
        self.p = subprocess.Popen([exe], cwd=cwd, stdin=stdin, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=env)
        if stdin_path:
            stdin.close()
        else:
            fcntl.fcntl(self.p.stdin.fileno(), fcntl.F_SETFL,
                        fcntl.fcntl(self.p.stdin.fileno(), fcntl.F_GETFL) | os.O_NONBLOCK)
        self.out = bytearray()
        self.err = bytearray()
        self.flood = False
        self.repeating = None  # the line an endless loop prints
        self.searching = False  # and whether it searches each time round
        self.checked_at = 0
        self.hang = False
        self.cond = threading.Condition()
        self.readers = [threading.Thread(target=self._read, args=(self.p.stdout, self.out, True), daemon=True),
                        threading.Thread(target=self._read, args=(self.p.stderr, self.err, False), daemon=True)]
        for t in self.readers:
            t.start()

    def _read(self, pipe, buf, is_stdout):
        fd = pipe.fileno()
        while True:
            try:
                data = os.read(fd, 65536)
            except OSError:
                data = b""
            if not data:
                break
            with self.cond:
                if is_stdout and len(buf) + len(data) > OUTPUT_CAP:
                    self.flood = True
                    self.kill()
                elif len(buf) < OUTPUT_CAP:
                    buf.extend(data)
                if is_stdout and len(buf) - self.checked_at > 65536:
                    self.checked_at = len(buf)
                    self._check_repeating(buf)
                self.cond.notify_all()
        with self.cond:
            self.cond.notify_all()

    def _check_repeating(self, buf):
        lines = bytes(buf[-(REPEAT_LINES * 300):]).split(b"\n")[1:-1]
        if len(lines) < REPEAT_LINES:
            return
        last = lines[-REPEAT_LINES:]
        distinct = set(last)
        if len(distinct) <= REPEAT_DISTINCT:
            # A move the loop keeps announcing names it best; else its most printed line.
            moves = sorted(l for l in distinct if re.match(rb"(Computer's move|move|Hint): ?", l))
            self.repeating = moves[0] if moves else max(sorted(distinct), key=last.count)
            self.searching = any(l.startswith(b"searching") for l in distinct)
            self.flood = True
            self.kill()

    def alive(self):
        return self.p.poll() is None

    def kill(self):
        if self.p.poll() is None:
            try:
                self.p.kill()
            except OSError:
                pass

    def _check_deadline(self):
        if time.time() > self.deadline and self.alive():
            self.hang = True
            self.kill()
            return True
        return False

    def write(self, data):
        """Sends data; False when the engine stopped reading (exited, hung or flooding)."""
        fd = self.p.stdin.fileno()
        view = memoryview(data)
        while view:
            if self.flood or not self.alive() or self._check_deadline():
                return False
            _, w, _ = select.select([], [fd], [], 0.05)
            if not w:
                continue
            try:
                n = os.write(fd, view[:65536])
            except BlockingIOError:
                continue
            except (BrokenPipeError, OSError):
                return False
            view = view[n:]
        return True

    def wait_output(self, marker, start):
        """Waits until marker shows in stdout after offset start; None if it never will."""
        idle_since = None
        last = None
        while True:
            with self.cond:
                k = self.out.find(marker, start)
                if k >= 0:
                    return k
                if self.flood or not self.alive():
                    return None
                size = len(self.out)
                self.cond.wait(0.03)
            if self._check_deadline():
                return None
            # An engine asleep with no new output and no CPU time used is waiting for input.
            state = cpu_ticks(self.p.pid)
            now = (state, size)
            if state is not None and state[0] == "S" and now == last:
                if idle_since is None:
                    idle_since = time.time()
                elif time.time() - idle_since > 0.25:
                    return None
            else:
                idle_since = None
            last = now

    def finish(self):
        """Closes the input and waits for the end; returns (exit status, stdout, stderr)."""
        if self.p.stdin:
            try:
                self.p.stdin.close()
            except OSError:
                pass
        while self.alive():
            if self._check_deadline():
                break
            try:
                self.p.wait(timeout=0.05)
            except subprocess.TimeoutExpired:
                pass
        self.p.wait()
        for t in self.readers:
            t.join(timeout=2)
        return self.p.returncode, bytes(self.out), bytes(self.err)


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


# ---------------------------------------------------------------------------------------------
# Sessions.


class Finding:
    def __init__(self, kind, signature, report, session):
        self.kind = kind
        self.signature = signature
        self.report = report
        self.session = session
        self.path = None
        self.minimal = None
        self.note = ""


class Session:
    """One engine run driven by a random plan; keeps every byte sent."""

    def __init__(self, index, seed, args, pool, oracle):
        self.index = index
        self.rng = random.Random("%s:%d" % (seed, index))
        self.args = args
        self.pool = pool
        self.oracle = oracle
        self.sent = bytearray()
        self.model = InputModel()
        self.sentinel = 7770000 + self.rng.randrange(1000) * 10
        self.legal = []  # legal moves of the position at the last listing
        self.engine_moves = []
        self.mismatches = []
        self.kind = "console"
        self.books = {}
        self.plies_asked = 0
        self.stopped = False
        self.oracle_checks = 0

    # --- sending

    def send(self, text, final=False):
        """Sends text if the model accepts it; returns whether it was sent."""
        if self.stopped:
            return False
        data = text.encode("latin-1") if isinstance(text, str) else text
        if not self.model.accepts(data, final):
            return False
        self.sent += data
        if not self.run.write(data):
            self.stopped = True
        return True

    def send_first(self, *choices):
        for c in choices:
            if self.send(c):
                return True
        return False

    def settle(self):
        """Completes a command left open (a setfen or perft waiting for its line, say)."""
        if self.model.partial:
            self.send_first(START_FEN + "\n" if self.model.mode == "console" else "\n", "\n")

    def ensure_small_search(self):
        self.settle()
        for _ in range(4):
            if self.model.search_is_small() or self.stopped:
                return
            self.send_first(self.limit_line(), "sd 1\n", "st 0\n", "\nst 0\n")

    def limit_line(self):
        cheap = self.model.search_ms > SEARCH_BUDGET_MS // 2
        return safe_limit(self.rng, self.model.mode, self.model.position, cheap) + line_end(self.rng)

    # --- console steps

    def console_item(self):
        """One command with its arguments, and whether it must end its line."""
        rng = self.rng
        r = rng.random()
        if r < 0.25:
            return rng.choice(CONSOLE_SIMPLE), False
        if r < 0.30:
            return rng.choice(["on", "go"]), False
        if r < 0.40:
            cmd = rng.choice(["st", "sd", "time"])
            return "%s %s" % (cmd, console_number(rng)), False
        if r < 0.44:
            return rng.choice(["help", "help debug", "help benchmark", "help xyz", "help e2e4", "help on",
                               "help\tdebug", "help " + "h" * 300]), False
        if r < 0.50:
            mode = rng.choice(["", "", "subtotals", "lines", "mates", "subtotal", "SUBTOTALS", "lines "])
            depth = rng.choice(["", "0", "1", "1", "2", "2", "3", "-1", "-99999", "401", "1000",
                                "99999999999", "4294967297", "  2", "+1", "abc", "2x", "\t1", "399"])
            if mode == "subtotals" and sometimes(rng, 0.05):
                depth = "4"
            return "perft %s%s" % (mode, depth), True
        if r < 0.56:
            return "setfen " + random_fen(rng), True
        if r < 0.72 and self.legal:
            return self.play_text(rng.choice(self.legal)), False
        if r < 0.82:
            return random_coord_move(rng), False
        if r < 0.86:
            return random_word(rng), False
        if r < 0.88:
            return long_word(rng), False
        if r < 0.90:
            return random_bytes(rng, rng.randint(1, 30)).decode("latin-1"), False
        if r < 0.92:
            return rng.choice(["2147483648", "-2147483649", "99999999999999999999", "4294967296",
                               "e2e4 e7e5 " * 3]), False
        if r < 0.921:
            return "bench", False
        return "", True

    def play_text(self, m):
        """A legal move as typed: sometimes upper-case or without its promotion letter."""
        rng = self.rng
        if len(m) == 5:
            r = rng.random()
            if r < 0.15:
                return m[:4]
            if r < 0.35:
                return m[:4] + m[4].upper()
        elif sometimes(rng, 0.03):
            return m + rng.choice(["q", "x", "Q", "4"])
        return m

    def console_junk(self):
        lines = []
        for _ in range(self.rng.randint(1, 6)):
            items = []
            for _ in range(self.rng.randint(1, 3)):
                item, ends = self.console_item()
                items.append(item)
                if ends:
                    break
            sep = self.rng.choice([" ", " ", "  ", "\t", " \t "])
            lines.append(sep.join(items) + line_end(self.rng))
        text = "".join(lines)
        if not self.send(text):
            # Too slow as it stands: bound the search first, then try once more.
            self.ensure_small_search()
            self.send(text)

    def console_sync(self):
        """Lists the legal moves and the FEN between two sentinels and reads them back."""
        if self.model.position == "crowded" or self.model.mode != "console":
            return
        self.ensure_small_search()
        a, b = self.sentinel, self.sentinel + 1
        self.sentinel += 2
        start = len(self.run.out)
        if not self.send("sd %d\nmoves\ngetfen\nsd %d\n" % (a, b)):
            return
        oracle_ok = self.model.oracle_ok
        self.ensure_small_search()
        ka = self.run.wait_output(b"FIXED DEPTH = %d\n" % a, start)
        if ka is None:
            return
        kb = self.run.wait_output(b"FIXED DEPTH = %d\n" % b, ka)
        if kb is None:
            return
        segment = bytes(self.run.out[ka:kb]).decode("latin-1")
        self.legal = re.findall(r"move \d+ ([a-j]\d[a-j]\d[nbracq]?)= quiesce=", segment)
        fens = re.findall(r"([^\s>]+ [wb] [-KQkq]+ (?:-|[a-j]\d))\n", segment)
        if not fens:
            self.mismatches.append(("bad-fen-output", "getfen printed no FEN line", segment[-300:]))
            return
        fen = fens[-1]
        if not fen_well_formed(fen):
            self.mismatches.append(("bad-fen-output", "malformed FEN from getfen: " + fen, ""))
            return
        board = fen.split()[0]
        if oracle_ok and self.oracle is not None and board.count("K") == 1 and board.count("k") == 1:
            legal = self.oracle.legal_moves(fen)
            self.oracle_checks += legal is not None
            if legal is not None and legal != set(self.legal):
                missing = sorted(legal - set(self.legal))
                extra = sorted(set(self.legal) - legal)
                self.mismatches.append(("oracle-mismatch", "position %s: engine lacks %s, engine adds %s"
                                        % (fen, missing, extra), fen))

    def console_autoplay(self, plies):
        """The computer plays both sides: every "on" makes one move for the side to move."""
        self.ensure_small_search()
        rng = self.rng
        text = ""
        for _ in range(plies):
            text += rng.choice(["on\n", "on ", "go\n", "on\r\n"])
            if sometimes(rng, 0.03):
                text += rng.choice(["null\n", "his\n", "d\n", "undo\n", "redo\n", "eval\n"])
        if not self.send(text):
            self.ensure_small_search()
            self.send(text)
        self.plies_asked += plies

    def console_long_game(self):
        """A game to the end of the history: knights out and back, then moves at the limit."""
        rng = self.rng
        self.settle()
        self.send_first("new\n")
        plies = rng.randint(330, 420)
        moves = shuffle_moves(rng, plies)
        if sometimes(rng, 0.3):
            k = rng.randrange(len(moves))
            moves[k:k] = ["null"] * rng.randint(1, 3)
        per_line = rng.choice([1, 4, 20])
        text = "".join(" ".join(moves[k:k + per_line]) + line_end(rng) for k in range(0, len(moves), per_line))
        self.send(text)
        self.plies_asked += plies
        for _ in range(rng.randint(2, 10)):
            if rng.random() < 0.3:
                self.console_sync()
                if self.legal:
                    self.send_first(self.play_text(rng.choice(self.legal)) + "\n")
            else:
                self.ensure_small_search()
                self.send_first(rng.choice(FULL_HISTORY_CONSOLE) + line_end(rng))

    def xboard_long_game(self):
        rng = self.rng
        self.settle()
        self.send_first("new\nforce\n")
        plies = rng.randint(330, 420)
        text = "".join(m + line_end(rng) for m in shuffle_moves(rng, plies))
        self.send(text)
        self.plies_asked += plies
        for _ in range(rng.randint(2, 10)):
            if rng.random() < 0.3:
                self.xboard_sync()
                if self.legal:
                    self.send_first(self.legal[0] + "\n")
            else:
                self.ensure_small_search()
                self.send_first(rng.choice(FULL_HISTORY_XBOARD) + line_end(rng))

    def console_book_game(self, lines):
        line = self.rng.choice(lines)
        k = self.rng.randint(0, max(0, len(line) - 1))
        self.settle()
        self.send_first("new\n")
        self.ensure_small_search()
        self.send(" ".join(line[:k]) + ("\n" if k else "") + "on\n")

    def console_end(self):
        rng = self.rng
        r = rng.random()
        if r < 0.4:
            self.send_first(rng.choice(["quit\n", "bye\n", "q\n", "quit", "q\r\n"]), "quit\n",
                            "\nquit\n")
            self.send(b"", final=True)
        elif r < 0.7:
            self.send(b"", final=True)
        else:
            tail = rng.choice(["setfen", "setfen ", "setfen rnbq", "st", "st ", "sd -", "sd +", "time",
                               "perft", "perft subtotals", "help", "help ", "e2e", "e2e4", "time 99999999999",
                               "xboard", "moves", "\x00", "undo", "perft lines1"])
            if not self.send(tail, final=True):
                self.send(b"", final=True)

    # --- xboard steps

    def xboard_item(self):
        rng = self.rng
        r = rng.random()
        if r < 0.28:
            return rng.choice(XBOARD_SIMPLE)
        if r < 0.36:
            cmd = rng.choice(["st", "sd", "time"])
            lead = rng.choice(["", "", "", " ", "\t"])
            gap = rng.choice([" ", " ", "", "  ", "\t"])
            return "%s%s%s%s" % (lead, cmd, gap, console_number(rng))
        if r < 0.42:
            return rng.choice(["go", "hint", "hint", "go"])
        if r < 0.62 and self.legal:
            return self.play_text(rng.choice(self.legal)) + rng.choice(["", "", " ", " extra", "\t"])
        if r < 0.74:
            return random_coord_move(rng)
        if r < 0.80:
            return random_word(rng)
        if r < 0.84:
            return long_word(rng)
        if r < 0.87:
            return random_bytes(rng, rng.randint(1, 40)).decode("latin-1")
        if r < 0.90:
            return " " * rng.randint(0, 3)
        return rng.choice(["e2e4 " + "x" * 260, " " * 300 + "e2e4", "sd 2 " + "y" * 251, "a" * 255 + "sd 1",
                           "x" * 254 + "\r"])

    def xboard_junk(self):
        lines = [self.xboard_item() + line_end(self.rng) for _ in range(self.rng.randint(1, 6))]
        text = "".join(lines)
        if not self.send(text):
            self.ensure_small_search()
            self.send(text)

    def xboard_sync(self):
        """Asks for a hint: a legal move for the side to move, read back before the sentinel."""
        if self.model.mode != "xboard":
            return
        self.ensure_small_search()
        a = self.sentinel
        self.sentinel += 2
        start = len(self.run.out)
        if not self.send("hint\nzz%d\n" % a):
            return
        k = self.run.wait_output(b"Error (unknown command): zz%d" % a, start)
        if k is None:
            return
        segment = bytes(self.run.out[start:k]).decode("latin-1")
        hints = re.findall(r"Hint: ([a-j]\d[a-j]\d[nbracq]?)\n", segment)
        self.engine_moves += re.findall(r"^move ([a-j]\d[a-j]\d[nbracq]?)$", segment, re.M)
        self.legal = hints[-1:]

    def xboard_autoplay(self, plies):
        self.ensure_small_search()
        text = ""
        for _ in range(plies):
            text += self.rng.choice(["go\n", "go\r\n", "go\n"])
            if sometimes(self.rng, 0.03):
                text += self.rng.choice(["undo\n", "remove\n", "his\n", "force\n", "post\n", "nopost\n"])
        if not self.send(text):
            self.ensure_small_search()
            self.send(text)
        self.plies_asked += plies

    def xboard_book_game(self, lines):
        line = self.rng.choice(lines)
        k = self.rng.randint(0, max(0, len(line) - 1))
        self.settle()
        self.send_first("new\nforce\n")
        self.ensure_small_search()
        self.send("".join(m + "\n" for m in line[:k]) + "go\n")

    def xboard_end(self):
        rng = self.rng
        r = rng.random()
        if r < 0.4:
            self.send_first(rng.choice(["quit\n", "quit", "quit\r\n", "  quit\n"]), "quit\n")
            self.send(b"", final=True)
        elif r < 0.7:
            self.send(b"", final=True)
        else:
            tail = rng.choice(["sd 2", "e2e4", "time", "go", "hint", "st", "x" * 300, "new", "undo", "\x00"])
            if not self.send(tail, final=True):
                self.send(b"", final=True)

    # --- the plan

    def run_plan(self):
        rng = self.rng
        model = self.model
        book_lines = book_lines_of(self.books)
        long_game = sometimes(rng, 0.25)
        steps = rng.randint(4, 30)
        if self.kind == "xboard":
            if sometimes(rng, 0.3):
                self.send(self.limit_line())
            if sometimes(rng, 0.3):
                self.console_junk()
            self.ensure_small_search() if sometimes(rng, 0.5) else None
            self.send_first(rng.choice(["xboard\n", "xboard\r\n", "xboard", "xboard\n\n"]), "xboard\n",
                            "\nxboard\n")
            if model.mode != "xboard":
                return
            if sometimes(rng, 0.85):
                self.send_first(self.limit_line())
            for _ in range(steps):
                if self.stopped or model.ended:
                    return
                r = rng.random()
                if long_game and r < 0.15:
                    self.xboard_long_game()
                elif long_game and r < 0.5:
                    self.xboard_sync()
                    if self.legal and sometimes(rng, 0.7):
                        self.send_first("force\n" + self.legal[0] + "\n", self.legal[0] + "\n")
                    self.xboard_autoplay(rng.randint(20, 80))
                elif r < 0.45:
                    self.xboard_junk()
                elif r < 0.75:
                    self.xboard_sync()
                    if self.legal:
                        self.send_first(self.play_text(self.legal[0]) + line_end(rng))
                        self.legal = []
                elif r < 0.85:
                    self.xboard_autoplay(rng.randint(1, 12))
                elif r < 0.93 and book_lines:
                    self.xboard_book_game(book_lines)
                else:
                    self.send_first(self.limit_line())
            if not model.ended:
                self.xboard_end()
            return

        if sometimes(rng, 0.85):
            self.send(self.limit_line())
        if self.kind == "play":
            return self.play_plan(steps * 2)
        for _ in range(steps):
            if self.stopped or model.ended or model.mode != "console":
                break
            r = rng.random()
            if long_game and r < 0.15:
                self.console_long_game()
            elif long_game and r < 0.5:
                self.console_sync()
                if self.legal:
                    self.send_first(self.play_text(rng.choice(self.legal)) + "\n")
                self.console_autoplay(rng.randint(20, 90))
            elif r < 0.40:
                self.console_junk()
            elif r < 0.72:
                self.console_sync()
                if self.legal and sometimes(rng, 0.9):
                    self.send_first(self.play_text(rng.choice(self.legal)) + line_end(rng))
                    self.legal = [m for m in self.legal if sometimes(rng, 0.3)]
            elif r < 0.80:
                self.console_autoplay(rng.randint(1, 10))
            elif r < 0.88 and book_lines:
                self.console_book_game(book_lines)
            elif r < 0.94:
                self.send_first("setfen " + random_fen(rng) + line_end(rng))
            else:
                self.send_first(self.limit_line())
        if self.stopped or model.ended:
            return
        if model.mode == "xboard":
            self.xboard_end()
        else:
            self.console_end()

    def play_plan(self, steps):
        """Legal play with the listing checked at every step: random moves, the computer's
        moves, take-backs and known positions, and only commands that keep the game legal."""
        rng = self.rng
        if sometimes(rng, 0.3):
            self.send_first("setfen " + rng.choice(SANE_FENS) + "\n")
        for _ in range(steps):
            if self.stopped or self.model.ended:
                return
            self.console_sync()
            r = rng.random()
            if r < 0.6 and self.legal:
                self.send_first(self.play_text(rng.choice(self.legal)) + line_end(rng))
            elif r < 0.8:
                self.console_autoplay(rng.randint(1, 6))
            elif r < 0.9:
                self.ensure_small_search()
                self.send_first(rng.choice(["undo", "back", "undo undo", "his", "d", "eval", "caps", "perft 2",
                                            "perft subtotals1", "material", "pl", "ranks", "off", "redo"])
                                + line_end(rng))
            elif r < 0.95:
                self.send_first(self.limit_line())
            else:
                self.send_first("new\n" if sometimes(rng, 0.5) else "setfen " + rng.choice(SANE_FENS) + "\n")
        if not self.stopped and not self.model.ended:
            self.console_end()

    def execute(self, exe):
        """Runs the session; returns a list of findings (empty when all went well)."""
        r = self.rng.random()
        self.kind = "xboard" if r < 0.3 else "play" if r < 0.5 else "console"
        self.books = make_books(self.rng, self.pool)
        self.folder = tempfile.mkdtemp(prefix="keldra-fuzz-")
        findings = []
        try:
            write_books(self.folder, self.books)
            self.stopped = False
            self.run = EngineRun(exe, self.folder, time.time() + self.args.timeout)
            try:
                self.run_plan()
            finally:
                rc, out, err = self.run.finish()
            self.stdout_tail = out[-4000:]
            self.stderr = err
            kind, sig, report = classify(rc, out, err, self.run.hang, self.run.flood, self.run.repeating,
                                         self.run.searching)
            if kind:
                findings.append(Finding(kind, sig, report, self))
            for kind in sorted({m[0] for m in self.mismatches}):
                texts = [m[1] for m in self.mismatches if m[0] == kind]
                findings.append(Finding(kind, kind, texts[:5], self))
        finally:
            shutil.rmtree(self.folder, ignore_errors=True)
        return findings


def fen_well_formed(fen):
    parts = fen.split(" ")
    if len(parts) != 4 or parts[1] not in ("w", "b"):
        return False
    ranks = parts[0].split("/")
    if len(ranks) != 8:
        return False
    for r in ranks:
        n = 0
        for tok in re.findall(r"\d+|.", r):
            if tok.isdigit():
                n += int(tok)
            elif tok in "pnbrackqPNBRACKQ":
                n += 1
            else:
                return False
        if n != 10:
            return False
    return True


# ---------------------------------------------------------------------------------------------
# Replaying and cutting down a failing input.


def replay(exe, data, books, timeout):
    """Runs data as the engine's whole input; returns (kind, signature, report, rc, out, err)."""
    folder = tempfile.mkdtemp(prefix="keldra-replay-")
    try:
        write_books(folder, books)
        path = os.path.join(folder, ".input")
        with open(path, "wb") as f:
            f.write(data)
        run = EngineRun(exe, folder, time.time() + timeout, stdin_path=path)
        rc, out, err = run.finish()
        kind, sig, report = classify(rc, out, err, run.hang, run.flood, run.repeating, run.searching)
        return kind, sig, report, rc, out, err
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def split_lines(data):
    return [l for l in data.splitlines(keepends=True)]


def ddmin(lines, fails, budget_end):
    """Delta debugging over lines: a smaller list on which fails() still holds."""
    n = 2
    while len(lines) >= 2 and time.time() < budget_end:
        chunk = max(1, len(lines) // n)
        parts = [lines[i:i + chunk] for i in range(0, len(lines), chunk)]
        reduced = False
        for k in range(len(parts)):
            if time.time() >= budget_end:
                break
            complement = [l for j, p in enumerate(parts) if j != k for l in p]
            if complement and fails(complement):
                lines = complement
                n = max(n - 1, 2)
                reduced = True
                break
        if not reduced:
            if n >= len(lines):
                break
            n = min(len(lines), n * 2)
    return lines


def cut_down(exe, data, books, signature, kind, args):
    """(note, minimal input and books or None) for an input that failed with signature once.

    Runs differ now and then (the book's random choice, searches bound by time), so the saved
    input is tried up to three times, and each smaller candidate twice, before it counts as clean."""
    timeout = min(args.timeout, 8.0) if kind == "hang" else args.timeout
    confirm = args.timeout * 3 if kind == "hang" else args.timeout
    got = None
    for _ in range(3):
        got = replay(exe, data, books, confirm)
        if got[1] == signature:
            break
    else:
        if kind == "hang" and got[0] is None:
            return "finishes when run again from the saved input: slow rather than stuck", None
        return "not reproduced by running the saved input again (got %s)" % (got[1] or "a clean run"), None
    end = time.time() + args.minimise_seconds
    tries = 1 if kind == "hang" else 2

    def fails_with(data, books):
        # A smaller input that could start a long search proves nothing about the engine.
        if not InputModel().accepts(data, final=True):
            return False
        return any(replay(exe, data, books, timeout)[1] == signature for _ in range(tries))

    lines = ddmin(split_lines(data), lambda ls: fails_with(b"".join(ls), books), end)
    data = b"".join(lines)
    # The books matter only when the cut-down input still fails without them; then cut them too.
    books = dict(books)
    if books and fails_with(data, {}):
        books = {}
    for name in list(books):
        if books[name] is None or time.time() >= end:
            continue
        if fails_with(data, {k: v for k, v in books.items() if k != name}):
            del books[name]
            continue
        book_lines = ddmin(split_lines(books[name]),
                           lambda ls: fails_with(data, dict(books, **{name: b"".join(ls)})), end)
        books[name] = b"".join(book_lines)
    return "", (data, books)


def minimise(exe, finding, args):
    s = finding.session
    note, minimal = cut_down(exe, bytes(s.sent), s.books, finding.signature, finding.kind, args)
    if minimal is None and note.startswith("finishes"):
        finding.kind = "slow"
    finding.note = note
    finding.minimal = minimal


def save_finding(finding, seed):
    s = finding.session
    os.makedirs(OUT_DIR, exist_ok=True)
    slug = re.sub(r"[^\w.-]+", "_", finding.kind)
    path = os.path.join(OUT_DIR, "%s-seed%s-session%d" % (slug, seed, s.index))
    k = 1
    while os.path.exists(path):
        k += 1
        path = os.path.join(OUT_DIR, "%s-seed%s-session%d-%d" % (slug, seed, s.index, k))
    os.makedirs(os.path.join(path, "cwd"))
    write_books(os.path.join(path, "cwd"), s.books)
    with open(os.path.join(path, "input.txt"), "wb") as f:
        f.write(bytes(s.sent))
    with open(os.path.join(path, "stderr.txt"), "wb") as f:
        f.write(s.stderr)
    with open(os.path.join(path, "stdout-tail.txt"), "wb") as f:
        f.write(s.stdout_tail)
    if finding.minimal is not None:
        write_minimal(path, *finding.minimal)
    with open(os.path.join(path, "README.txt"), "w") as f:
        f.write("%s: %s\n%s\n\n" % (finding.kind, finding.signature, finding.note))
        f.write("\n".join(finding.report) + "\n\n")
        f.write("Run again:  cd %s/cwd && %s < ../input.txt\n" % (path, ENGINE))
        if finding.minimal is not None:
            f.write("Cut down:   cd %s/minimal-cwd && %s < ../minimal.txt\n" % (path, ENGINE))
        f.write("or:         %s --replay %s\n" % (os.path.join(ROOT, "tools", "fuzz"), path))
    finding.path = path


# ---------------------------------------------------------------------------------------------
# Build, main loop and summary.


def ensure_build(jobs):
    sources = glob.glob(os.path.join(ROOT, "src", "*")) + [os.path.join(ROOT, "CMakeLists.txt")]
    newest = max(os.path.getmtime(p) for p in sources)
    if os.path.exists(ENGINE) and os.path.getmtime(ENGINE) >= newest:
        return
    print("building the sanitizer build in %s ..." % BUILD_DIR, flush=True)
    if not os.path.exists(os.path.join(BUILD_DIR, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", BUILD_DIR] + CMAKE_FLAGS, check=True,
                       stdout=subprocess.DEVNULL)
    r = subprocess.run(["cmake", "--build", BUILD_DIR, "--target", "keldra", "-j", str(jobs)],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if r.returncode != 0:
        sys.stdout.write(r.stdout[-3000:])
        sys.exit("fuzz: the sanitizer build failed")


def engine_version():
    """The commit the sources stand at, and whether src/ differs from it."""
    try:
        head = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True,
                              text=True, timeout=10).stdout.strip()
        dirty = subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--", "src", "CMakeLists.txt"],
                               capture_output=True, text=True, timeout=10).stdout.strip()
    except (OSError, subprocess.TimeoutExpired):
        return "unknown sources"
    if not head:
        return "unknown sources"
    return "sources at %s%s" % (head, " with uncommitted changes in src/" if dirty else "")


def open_oracle(args):
    if args.no_oracle or not os.path.exists(FAIRY):
        return None
    try:
        return Oracle(FAIRY)
    except (OSError, RuntimeError):
        return None


def show(data, limit=30):
    lines = data.decode("latin-1").splitlines(keepends=True)
    out = []
    for l in lines[:limit]:
        body = l[:-1] if l.endswith("\n") else l
        plain = body.isprintable() and body.isascii() and len(body) <= 120
        out.append("      | " + (body if plain else repr(body)[1:-1][:200]))
    if len(lines) > limit:
        out.append("      | ... (%d more lines)" % (len(lines) - limit))
    return "\n".join(out)


def load_books(folder):
    books = {}
    for name in BOOK_NAMES:
        p = os.path.join(folder, name)
        if os.path.isdir(p):
            books[name] = None
        elif os.path.exists(p):
            with open(p, "rb") as f:
                books[name] = f.read()
    return books


def write_minimal(path, data, books):
    folder = os.path.join(path, "minimal-cwd")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    write_books(folder, books)
    with open(os.path.join(path, "minimal.txt"), "wb") as f:
        f.write(data)


def cmd_cut(args):
    """Cuts down the input of a saved finding again and writes minimal.txt beside it."""
    path = args.cut
    if not os.path.exists(os.path.join(path, "input.txt")):
        sys.exit("fuzz: %s is no saved finding" % path)
    with open(os.path.join(path, "input.txt"), "rb") as f:
        data = f.read()
    books = load_books(os.path.join(path, "cwd"))
    got = replay(ENGINE, data, books, args.timeout)
    for _ in range(4):
        if got[0]:
            break
        got = replay(ENGINE, data, books, args.timeout)
    if not got[0]:
        print("%s: no finding in five runs" % path)
        return 0
    note, minimal = cut_down(ENGINE, data, books, got[1], got[0], args)
    print("%s: %s%s" % (path, got[1], " (" + note + ")" if note else ""))
    if minimal is not None:
        write_minimal(path, *minimal)
        print("cut down to %d lines in %s/minimal.txt%s:" % (
            len(split_lines(minimal[0])), path, ", books in minimal-cwd" if minimal[1] else ""))
        print(show(minimal[0]))
        for name, content in sorted(minimal[1].items()):
            print("    with %s:" % name)
            if content is not None:
                print(show(content, 10))
    return 1


def cmd_replay(args):
    path = args.replay
    if not os.path.isdir(path):
        sys.exit("fuzz: %s is no saved finding" % path)
    data_path = os.path.join(path, "minimal.txt") if os.path.exists(os.path.join(path, "minimal.txt")) \
        else os.path.join(path, "input.txt")
    cwd = os.path.join(path, "minimal-cwd" if data_path.endswith("minimal.txt") else "cwd")
    books = load_books(cwd)
    with open(data_path, "rb") as f:
        data = f.read()
    kind, sig, report, rc, out, err = replay(ENGINE, data, books, args.timeout)
    print("%s: exit status %s, %s" % (data_path, rc, sig or "no finding"))
    for l in report:
        print("  " + l)
    return 1 if kind else 0


def main():
    ap = argparse.ArgumentParser(description="Random console and xboard sessions against a sanitizer build.")
    ap.add_argument("--seed", default="1", help="seed of the random sessions (default 1)")
    ap.add_argument("--sessions", type=int, help="number of sessions to run")
    ap.add_argument("--minutes", type=float, help="run sessions for this long (default 3 without --sessions)")
    ap.add_argument("--keep-going", action="store_true", help="run the whole budget instead of stopping at a finding")
    ap.add_argument("--jobs", type=int, default=max(1, min(8, (os.cpu_count() or 2) // 2)),
                    help="sessions run at once")
    ap.add_argument("--timeout", type=float, default=20.0, help="seconds a session may take (default 20)")
    ap.add_argument("--minimise-seconds", type=float, default=120.0,
                    help="time spent cutting down each distinct finding (0: none)")
    ap.add_argument("--no-oracle", action="store_true", help="skip the move-listing check against Fairy-Stockfish")
    ap.add_argument("--no-build", action="store_true", help="use build-asan/keldra as it is")
    ap.add_argument("--replay", metavar="DIR", help="run a saved finding again and print what happens")
    ap.add_argument("--cut", metavar="DIR", help="cut down the input of a saved finding (again)")
    args = ap.parse_args()

    if not args.no_build:
        ensure_build(args.jobs)
    if args.replay:
        sys.exit(cmd_replay(args))
    if args.cut:
        sys.exit(cmd_cut(args))
    if args.sessions is None and args.minutes is None:
        args.minutes = 3.0
    end_time = time.time() + args.minutes * 60 if args.minutes else None

    version = engine_version()
    setup_oracle = open_oracle(args)
    pool = BookPool(random.Random("%s:books" % args.seed), setup_oracle)
    if setup_oracle:
        setup_oracle.close()

    lock = threading.Lock()
    counter = [0]
    done = {"sessions": 0, "console": 0, "play": 0, "xboard": 0, "plies": 0, "oracle": 0}
    findings = []
    stop = threading.Event()
    started = time.time()

    def worker():
        oracle = open_oracle(args)
        try:
            while not stop.is_set():
                with lock:
                    if args.sessions is not None and counter[0] >= args.sessions:
                        return
                    if end_time is not None and time.time() >= end_time:
                        return
                    index = counter[0]
                    counter[0] += 1
                s = Session(index, args.seed, args, pool, oracle)
                got = s.execute(ENGINE)
                with lock:
                    done["sessions"] += 1
                    done[s.kind] += 1
                    done["plies"] += s.plies_asked
                    done["oracle"] += s.oracle_checks
                    for f in got:
                        findings.append(f)
                        print("session %d (%s): %s" % (index, s.kind, f.signature), flush=True)
                    if got and not args.keep_going:
                        stop.set()
                    if done["sessions"] % 50 == 0:
                        print("... %d sessions, %d findings, %.0fs" % (done["sessions"], len(findings),
                                                                       time.time() - started), flush=True)
        finally:
            if oracle:
                oracle.close()

    threads = [threading.Thread(target=worker, daemon=True) for _ in range(args.jobs)]
    for t in threads:
        t.start()
    try:
        for t in threads:
            while t.is_alive():
                t.join(0.5)
    except KeyboardInterrupt:
        stop.set()
        print("interrupted; finishing the running sessions", flush=True)
        for t in threads:
            t.join()
    elapsed = time.time() - started

    # One minimised and saved input per distinct finding; further copies saved as they are.
    by_signature = {}
    for f in findings:
        by_signature.setdefault(f.signature, []).append(f)
    for sig, group in by_signature.items():
        first = group[0]
        if args.minimise_seconds > 0 and first.kind not in ("oracle-mismatch", "bad-fen-output"):
            minimise(ENGINE, first, args)
        for f in group[:3]:
            save_finding(f, args.seed)

    print()
    print("keldra fuzz, seed %s: %d sessions (%d console, %d legal-play, %d xboard) in %.0f s, %d findings, "
          "%d distinct" % (args.seed, done["sessions"], done["console"], done["play"], done["xboard"], elapsed,
                           len(findings),
             len(by_signature)))
    print("  %d plies asked of the computer or played in long games; %d move listings checked against the oracle"
          % (done["plies"], done["oracle"]))
    print("  engine: %s (%s)" % (os.path.relpath(ENGINE, ROOT), version))
    for n, (sig, group) in enumerate(by_signature.items(), 1):
        f = group[0]
        print()
        print("[%d] %s  (%d session%s)" % (n, sig, len(group), "" if len(group) == 1 else "s"))
        if f.note:
            print("    note: " + f.note)
        for l in f.report[:12]:
            print("    " + l)
        print("    saved: " + ", ".join(g.path for g in group[:3] if g.path))
        if f.minimal is not None:
            data, books = f.minimal
            print("    cut down to %d lines of input:" % len(split_lines(data)))
            print(show(data))
            for name, content in sorted(books.items()):
                print("    with %s in the working folder:" % (name + (" (a directory)" if content is None else "")))
                if content is not None:
                    print(show(content, 10))
    sys.exit(1 if findings else 0)


if __name__ == "__main__":
    main()
