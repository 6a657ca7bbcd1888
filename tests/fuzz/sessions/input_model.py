"""A model of the engine's input reader, byte for byte, that refuses input that could start long work.

It follows the bytes sent to the engine the way its console and xboard readers take them (words
cut to 255 characters, numbers saturated, C strings ending at a NUL, overlong xboard lines), and
tracks what bounds a search (clock, depth, move time), what kind of position is on the board and
whether the computer may be playing. The session generator offers it every piece of input first:
a search without a small depth or time limit in force (the engine's default clock gives three
minutes a move), a perft deeper than a few plies, or a move listing in a crowded position is
refused, so that a session running out of time is a real hang.
"""

import copy

from keldra_tools.fen import START_FEN
from .positions import SANE_SET

MIN_SEARCH_DEPTH = 1  # "sd" refuses anything lower
INT_MAX = 2 ** 31 - 1
INT_MIN = -(2 ** 31)
UNLIMITED_MS = 33554432
PLAY_BY_TIME_DEPTH = 32
GAME_HISTORY_SIZE = 2048  # records of the engine's game history; a deeper perft is refused
SEARCH_MS_BOUND = 1000  # a search limit counts as small up to this many milliseconds a move
SEARCH_BUDGET_MS = 8000  # and all the searches a session may start together
DEPTH_SEARCH_MS = 5  # what a search of depth 3 or less costs, about
SPACE = b" \t\n\r\v\f"
LINE_BLANK = b" \t\r\v\f"


def sat(v):
    """A value saturated to a C int."""
    return max(INT_MIN, min(INT_MAX, v))


def cdiv(a, b):
    """Integer division truncating toward zero, as in C."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def cstr(b):
    """What C string functions see of a buffer: everything before the first NUL."""
    i = b.find(b"\0")
    return b if i < 0 else b[:i]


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
        """Whether every search the engine may start now is bounded to a few milliseconds."""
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
        """The most milliseconds one search may take under the limits in force."""
        if self.clock != 0:
            return max(0, cdiv(self.clock, 30)) + 1
        cost = 1
        for depth, ms in self.limits:
            if depth > 0:
                cost = max(cost, min(max(ms, 0), DEPTH_SEARCH_MS if depth <= 3 else ms) + 1)
        return cost

    def think(self, what):
        """Accounts for a search the input starts; Refused when it may be long or over budget."""
        if not self.search_is_small():
            raise Refused(what)
        self.search_ms += self.search_cost()
        if self.search_ms > SEARCH_BUDGET_MS:
            raise Refused("search time budget")
        if self.clock != 0:
            self.limits.add((PLAY_BY_TIME_DEPTH, cdiv(self.clock, 30)))

    def maybe_think(self, what):
        """A search, if the computer is playing."""
        if self.computer_on:
            self.think(what)

    def set_position(self, fen):
        """Notes what kind of position a FEN sets up: known legal, odd or crowded."""
        board = fen.split(b" ")[0]
        if fen in SANE_SET:
            self.position = "sane"
            self.oracle_ok = True
            return
        sliders = sum(board.count(c) for c in b"qcarbQCARB")
        self.position = "crowded" if sliders > 6 else "odd"
        self.oracle_ok = False

    def check_perft(self, depth):
        """Refuses a perft deeper than the position's kind allows."""
        if depth <= 0 or depth > GAME_HISTORY_SIZE:
            return
        limit = {"sane": 3, "odd": 2, "crowded": 2}[self.position]
        if depth > limit:
            raise Refused("perft %d" % depth)

    def _set_limit(self, word, n):
        """ "st N" (seconds a move), "sd N" (plies; below one refused, the setting kept) or "time N"
        (the clock in centiseconds), as both readers take them."""
        if word == b"st":
            self.clock = 0
            self.limits = {(PLAY_BY_TIME_DEPTH, sat(n * 1000))}
        elif word == b"sd":
            if n >= MIN_SEARCH_DEPTH:
                self.clock = 0
                self.limits = {(n, UNLIMITED_MS)}
        else:
            self.clock = sat(n * 10)

    # --- console reader, one C function each

    def _getc(self, i, final):
        """The byte at i and the index after it; None at the end of final input."""
        if i < len(self.buf):
            return self.buf[i], i + 1
        if final:
            return None, i
        raise NeedMore()

    def _skip_space(self, i, final):
        """The first byte from i on that is no white space, and its index."""
        while True:
            c, j = self._getc(i, final)
            if c is None or c not in SPACE:
                return c, i
            i = j

    def _read_run(self, i, final):
        """A word up to white space, cut to 255 characters."""
        out = bytearray()
        while True:
            c, j = self._getc(i, final)
            if c is None or c in SPACE:
                return bytes(out), i
            if len(out) < 255:
                out.append(c)
            i = j

    def _read_word(self, i, final):
        """The next word, or the one "help" gave back."""
        if self.pending is not None:
            w = self.pending
            self.pending = None
            return w, i
        c, i = self._skip_space(i, final)
        if c is None:
            return None, i
        return self._read_run(i, final)

    def _read_int(self, i, final):
        """A number as the console reads it, saturated; None without digits."""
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
        """The rest of the line, leading blanks and trailing CRs dropped, cut to 255 characters."""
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
        """The next word on this line, or None at its end."""
        while True:
            c, j = self._getc(i, final)
            if c is None or c not in LINE_BLANK:
                break
            i = j
        if c is None or c == 10:
            return None, i
        return self._read_run(i, final)

    def _console_command(self, i, final):
        """Takes one console command and its arguments; returns the index after it."""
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
                self._set_limit(w, n)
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
        """Takes one xboard line; returns the index after it."""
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
                self._set_limit(word, n)
                if word == b"time":
                    # xboard's "time" also sets the move time a think on that clock takes.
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
    """The first word of an xboard line, cut to 255 characters."""
    k = 0
    while k < len(text) and text[k] in SPACE:
        k += 1
    j = k
    while j < len(text) and text[j] not in SPACE:
        j += 1
    return text[k:j][:255]
