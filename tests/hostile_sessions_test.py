#!/usr/bin/env python3
"""Long and hostile console and xboard sessions: each must end normally.

Every session starts the engine once, in a fresh empty directory (so no opening
book), with its whole input on standard input.  A session fails when the engine
exits with a status other than 0, prints anything that looks like a sanitizer
report on standard error, does not finish within SESSION_TIMEOUT (a hang), when
a position it prints with "getfen" is no well-formed FEN (console sessions: the
last "getfen" must be the last thing answered), or when an expected answer is
missing or a forbidden one shows.  Searches are kept to "sd 2" or a time that
is already used up, so the whole run takes seconds; under AddressSanitizer a
sanitizer stop exits with 86 (address, leak) or 87 (undefined behaviour).

    python3 tests/hostile_sessions_test.py --engine build/keldra [--only TEXT] [--verbose]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
from keldra_tools.console_client import PROMPT  # noqa: E402
from keldra_tools.fen import START_FEN, fen_problem  # noqa: E402
from keldra_tools.peers import KELDRA  # noqa: E402

SESSION_TIMEOUT = 120.0  # seconds; only there to catch a hang
MAX_PROBLEMS_SHOWN = 12
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer", "SUMMARY:")
SANITIZER_ENV = {
    "ASAN_OPTIONS": "detect_leaks=1:exitcode=86",
    "UBSAN_OPTIONS": "halt_on_error=1:exitcode=87:print_stacktrace=1",
}
STATUS_MEANING = {86: "AddressSanitizer/LeakSanitizer stop", 87: "UndefinedBehaviorSanitizer stop"}

HISTORY_FULL = "Error: the game history is full, no more moves can be made"
SYNTAX_ERROR = "Illegal move (syntax)."
NO_LEGAL_MOVES = "(no legal moves)"
FAREWELL = "Share and enjoy!\n"
RECORDED_MOVES_MAX = 2047  # the history keeps one of its 2048 records free
GAME_TOO_LONG = "1/2-1/2 {game too long}"


# ---------------------------------------------------------------------------------------------
# Checks on the output


def strip_prompts(line):
    while line.startswith(PROMPT):
        line = line[len(PROMPT):]
    return line


def printed_fens(out):
    """Every line the console printed for "getfen": the ones whose first word holds three '/' or more
    (help lines and result lines such as "1/2-1/2 {...}" hold fewer)."""
    fens = []
    for line in out.split("\n"):
        text = strip_prompts(line)
        if text.split(" ", 1)[0].count("/") >= 3:
            fens.append(text)
    return fens


def line_re(text):
    """A pattern for one whole output line, after any prompts."""
    return r"^(?:keldra> )*" + re.escape(text) + r"$"


def history_lengths(out):
    """The number of entries of every line that looks like "his" output (moves, each followed by a blank)."""
    return [len(m.group(1).split()) for m in re.finditer(r"^(?:keldra> )*((?:[A-Za-z0-9=+#-]+ )+)$", out, re.M)]


def count_is(text, n):
    def check(out):
        found = out.count(text)
        return [] if found == n else [f"{text!r} printed {found} times instead of {n}"]
    return check


def longest_history_is(n):
    def check(out):
        lengths = history_lengths(out)
        longest = max(lengths, default=0)
        return [] if longest == n else [f"the longest game history shown has {longest} entries instead of {n}"]
    return check


# ---------------------------------------------------------------------------------------------
# Input makers


class Xorshift:
    """A small fixed generator, so that every run feeds the same "random" input on any Python version."""

    def __init__(self, seed):
        self.x = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.x
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.x = x
        return x

    def choice(self, items):
        return items[self.next() % len(items)]

    def bytes(self, n):
        return bytes(self.next() & 0xFF for _ in range(n))


def lines(*items):
    """Joins commands (str or bytes) into input bytes, one a line."""
    return b"".join((i if isinstance(i, bytes) else i.encode()) + b"\n" for i in items)


class Session:
    def __init__(self, name, data, expect=(), forbid=(), checks=(), last_fen=None, final_fen=None,
                 ends_at_prompt=False):
        self.name = name
        self.data = data
        self.expect = list(expect)  # patterns that must be found, in this order
        self.forbid = list(forbid)  # patterns that must not be found
        self.checks = list(checks)  # callables: output -> list of problems
        self.console = not data.startswith(b"xboard")
        # The last "getfen" answer must be a FEN (and final_fen when given): the input ends with getfen [quit].
        self.last_fen = last_fen if last_fen is not None else final_fen is not None
        self.final_fen = final_fen
        self.ends_at_prompt = ends_at_prompt  # end of input at the prompt: the engine asked for more


# ---------------------------------------------------------------------------------------------
# The sessions


def long_game_sessions():
    # Knight shuffles and passes: six plies bring back the start position with white to move.
    cycle = ["g1h3", "g8h6", "null", "h6g8", "h3g1", "null"]
    count = RECORDED_MOVES_MAX + 100
    half_moves = (cycle * (count // len(cycle) + 1))[:count]
    text = "\n".join(" ".join(half_moves[i:i + 10]) for i in range(0, count, 10))
    yield Session(
        "console_longer_than_the_history",
        lines(text, "getfen", "his", "perft 1", "perft 2", "sd 2", "on", "null", "redo",
              *(["undo"] * (RECORDED_MOVES_MAX + 1)), "getfen", "quit"),
        expect=[re.escape(HISTORY_FULL), r"total perft = \d+",
                re.escape("Error: perft depth 2 is too deep for the game history"), re.escape(HISTORY_FULL)],
        checks=[longest_history_is(RECORDED_MOVES_MAX)],
        final_fen=START_FEN)

    # Thousands of takebacks, replays and passes in a row, with a few moves among them.
    rng = Xorshift(20240611)
    words = ["undo", "undo", "undo", "back", "redo", "redo", "null", "null", "null",
             "g1h3", "h3g1", "g8h6", "h6g8", "b1c3", "c3b1"]
    storm = [rng.choice(words) for _ in range(40000)]
    yield Session(
        "console_undo_redo_null_storm",
        lines(*(" ".join(storm[i:i + 12]) for i in range(0, len(storm), 12)), "getfen",
              *(["undo"] * (RECORDED_MOVES_MAX + 1)), "getfen", "quit"),
        expect=[re.escape(HISTORY_FULL)],
        final_fen=START_FEN)

    # "redo" only replays a move taken back in this game; with nothing taken back it does nothing.
    lone_pawn = "5k4/10/10/10/10/10/4P5/5K4 w - -"
    yield Session(
        "console_redo_with_nothing_taken_back",
        lines("redo", "getfen", "e2e4", "undo", "new", "redo", "getfen",
              "e2e4", "undo", "setfen " + lone_pawn, "redo", "getfen", "quit"),
        expect=[line_re(START_FEN), line_re(START_FEN), line_re(lone_pawn)],
        final_fen=lone_pawn)


def perft_sessions():
    refusals = [
        ("perft -1", "Error: perft depth must be 0 or more"),
        ("perft 2147483647", "Error: perft depth 2147483647 is too deep for the game history"),
        ("perft 99999999999", "Error: perft depth 2147483647 is too deep for the game history"),
        ("perft subtotals-3", "Error: perft depth must be 0 or more"),
        ("perft mates 2100", "Error: perft depth 2100 is too deep for the game history"),
        ("perft lines-2147483648", "Error: perft depth must be 0 or more"),
        ("perft -99999999999999999999", "Error: perft depth must be 0 or more"),
        ("perft subtotals 99999999999", "Error: perft depth 2147483647 is too deep for the game history"),
        ("perft %d" % (RECORDED_MOVES_MAX + 2), "Error: perft depth %d is too deep for the game history" % (RECORDED_MOVES_MAX + 2)),
    ]
    commands, expect = [], []
    for command, answer in refusals:
        commands += [command, "getfen"]
        expect += [line_re(answer), line_re(START_FEN)]
    yield Session(
        "console_perft_depths",
        lines(*commands, "perft 2", "getfen", "quit"),
        expect=expect + [line_re("total perft = 784")],
        final_fen=START_FEN)


def long_line_sessions():
    # A word is cut to 255 characters (a move with a tail is still the move), the rest of it dropped.
    yield Session(
        "console_100k_word",
        lines(b"x" * 100000, "getfen", b"e2e4" + b"x" * 100000, b"help " + b"q" * 100000, "getfen", "quit"),
        checks=[count_is(SYNTAX_ERROR, 2)],
        final_fen="rnbqckabnr/pppppppppp/10/10/4P5/10/PPPP1PPPPP/RNBQCKABNR b KQkq -")
    yield Session(
        "console_100k_line_of_words",
        lines(b"x " * 50000, "e2e4", "getfen", "quit"),
        checks=[count_is(SYNTAX_ERROR, 50000)],
        final_fen="rnbqckabnr/pppppppppp/10/10/4P5/10/PPPP1PPPPP/RNBQCKABNR b KQkq -")
    kings = "5k4/10/10/10/10/10/10/5K4"
    yield Session(
        "console_100k_setfen",
        lines(b"setfen " + b"K" * 100000, "getfen",
              b"setfen " + b"9" * 100000, "getfen",
              b"setfen " + b"/" * 100000, "getfen",
              b"setfen " + b"1k1K" * 25000, "getfen",
              b"setfen " + kings.encode() + b" w KQkq a3 " + b"z" * 100000, "getfen",
              b"setfen " + kings.encode() + b" " + b"b" * 100000, "getfen",
              "quit"),
        expect=[line_re(kings + " w KQkq a3")],
        last_fen=True)


def binary_sessions():
    every_byte = bytes(range(256))
    yield Session(
        "console_every_byte",
        lines("sd 2", every_byte, every_byte * 4, every_byte[::-1], "getfen", "quit"),
        last_fen=True)
    yield Session(
        "console_random_bytes",
        lines("sd 2", Xorshift(7).bytes(50000), "getfen", "quit"),
        last_fen=True)
    yield Session(
        "xboard_binary_and_garbage",
        lines("xboard", "sd 2", "protover 2", "level 40 5 0", "accepted setboard", "foo bar baz",
              every_byte, every_byte[::-1], Xorshift(11).bytes(50000),
              b"z" * 100000, b"e2e4 " * 20000, "white", "black", "white",
              "new", "force", "e2e4", "his", "quit"),
        expect=[line_re("Error (unknown command): protover"), line_re("Error (unknown command): level"),
                line_re("Error (unknown command): accepted"), line_re("Error (unknown command): foo"),
                line_re("e4 ")])
    # A line longer than the engine's buffer is one line: its tail is no command of its own.
    yield Session(
        "xboard_overlong_line_tail",
        lines("xboard", "force", "e2e4", b"z" * 255 + b"e7e5", "his", b"y" * 255 + b"quit", "his", "quit"),
        forbid=[r"^e4 e5 $"],
        checks=[count_is("\ne4 \n", 2)])


def end_of_input_sessions():
    # Each input stops right after a command or in the middle of a word; no "quit".
    console_ends = [
        ("setfen", b"setfen"), ("setfen_blank", b"setfen "), ("setfen_half", b"setfen rnbq"),
        ("st", b"st"), ("st_number", b"st 5"), ("sd", b"sd\n"), ("time", b"time"),
        ("perft", b"perft"), ("perft_mode", b"perft subtotals"), ("perft_depth", b"perft 2"),
        ("help", b"help"), ("help_word", b"help debug"), ("half_move", b"e2e"), ("move", b"e2e4"),
        ("computer_move", b"sd 2\non"),
    ]
    for name, data in console_ends:
        expect = [r"^Computer's move: "] if name == "computer_move" else []
        yield Session("console_end_after_" + name, data, expect=expect, ends_at_prompt=True)
    xboard_ends = [
        ("xboard", b"xboard", []),
        ("new", b"xboard\nnew", []),
        ("st", b"xboard\nst", [line_re("Error (missing number): st")]),
        ("time", b"xboard\ntime 10", []),
        ("half_move", b"xboard\nforce\ne2e", [line_re("Error (unknown command): e2e")]),
        ("move", b"xboard\nsd 2\nnew\ne2e4", [r"^move [a-j][1-8][a-j][1-8]$"]),
        ("garbage", b"xboard\n\x00\xff\x01zz", []),
    ]
    for name, data, expect in xboard_ends:
        yield Session("xboard_end_after_" + name, data, expect=expect)


def fen_sessions():
    # Each odd position is set up and then used: listed, searched, played from and taken back.
    battery = ["getfen", "d", "moves", "caps", "perft 2", "eval", "material", "pl", "ranks",
               "sd 2", "go", "getfen", "undo", "null", "perft 1", "getfen", "undo", "redo", "undo", "getfen"]

    def session(name, fens, extra=(), **kw):
        commands = []
        for fen in fens:
            commands += ["setfen " + fen, *extra, *battery]
        return Session(name, lines(*commands, "getfen", "quit"), last_fen=True, **kw)

    yield session("fen_too_many_of_one_piece", [
        "QQQQQQQQQQ/QQQQQQQQQQ/10/10/10/10/10/k4K4 b - -",
        "5k4/pppppppppp/pppppppppp/10/10/10/10/5K4 w - -",
        "5k4/NNNNNNNNNN/NNNNNNNNNN/10/10/cccccccccc/cccccccccc/5K4 b - -",
    ], checks=[count_is("Error: more than 12 pieces Q, piece refused", 8),
               count_is("Error: more than 12 pieces p, piece refused", 8),
               count_is("Error: more than 12 pieces N, piece refused", 8),
               count_is("Error: more than 12 pieces c, piece refused", 8)])
    yield session("fen_missing_kings", [
        "10/10/10/10/10/10/10/10 w KQkq -",
        "10/10/10/10/10/10/10/10 b - -",
        "rnbqc1abnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -",
        "rnbqc1abnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR b KQkq -",
        "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQC1ABNR w KQkq -",
        "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQC1ABNR b KQkq -",
    ])
    yield session("fen_wrong_rank_count", [
        "rnbqckabnr/pppppppppp/10/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -",
        "5k4/10/10/10/10/10/10/10/5K4 b - -",
        "5k4/10/10/10/10/10/5K4 w - -",
        "5k4/10/10/10/10/10/10/5K4/10/10/10/10/PPPPPPPPPP w - -",
        "5k5p/10/10/10/10/10/10/5K4P w - -",
    ])
    # Castling rights whose king or rooks stand elsewhere (or are of the wrong color or kind).
    yield session("fen_castling_without_its_pieces", [
        "n4k3n/10/10/10/10/10/10/N4K3N w KQkq -",
        "n4k3n/10/10/10/10/10/10/N4K3N b KQkq -",
        "r3k4r/10/10/10/10/10/10/R3K4R w KQkq -",
        "4k5/10/10/10/10/10/10/4K5 w KQkq -",
        "R4k3R/pppppppppp/10/10/10/10/PPPPPPPPPP/r4K3r b KQkq -",
        "1r3k2r1/10/10/10/10/10/10/1R3K2R1 w KQkq -",
    ], extra=["f1i1", "f1c1", "f8i8", "f8c8"],
        forbid=[r"Computer's move: [fe][18][ic][18]$"])
    # The en passant field on every square, both sides to move; b, d, f, h and j on rank 6 (white to move)
    # and on rank 3 (black to move) are real ones, with a pawn to take and pawns to take it.
    base = "5k4/p4p4/10/PpPpPpPpPp/pPpPpPpPpP/10/4P4P/5K4"  # twelve pawns a side, the most there is room for
    commands, expect = [], []
    for side in "wb":
        for rank in range(1, 9):
            for file in "abcdefghij":
                fen = f"{base} {side} - {file}{rank}"
                commands += ["setfen " + fen, "getfen", "perft 2", "sd 2", "go", "getfen", "undo", "getfen"]
                expect += [line_re(fen), line_re(fen)]
    yield Session("fen_en_passant_on_every_square", lines(*commands, "quit"), expect=expect, last_fen=True)


def clock_sessions():
    settings = [
        ("st 99999999", "FIXED TIME = 2147483sec"),
        ("st 2147483647", "FIXED TIME = 2147483sec"),
        ("st 99999999999999999999", "FIXED TIME = 2147483sec"),
        ("time 2147483647", "CLOCK = 596H:31M:23S.647"),
        ("time 99999999999", "CLOCK = 596H:31M:23S.647"),
        ("sd 2147483647", "FIXED DEPTH = 2147483647"),
        ("sd 99999999999", "FIXED DEPTH = 2147483647"),
    ]
    commands, expect = [], []
    for command, shown in settings:
        commands += [command, "clock", "getfen"]
        expect += [line_re(shown), line_re(shown), line_re(START_FEN)]
    commands += ["perft 2147483647", "getfen"]
    expect += [line_re("Error: perft depth 2147483647 is too deep for the game history"), line_re(START_FEN)]
    # No time left: the search stops at its first clock check and still plays a move.
    no_time = r"^(?:keldra> )*(?:Error.*|CLOCK = .*-.*|CLOCK = 00H:00M:00S\.000|FIXED TIME = (?:0|-\d+)sec)$"
    for command in ("time -2147483648", "st -1", "time -99999999999", "st -99999999999"):
        commands += [command, "clock", "go", "getfen"]
        expect += [no_time, no_time, r"^Computer's move: "]
    yield Session("console_clock_extremes", lines(*commands, "quit"), expect=expect, last_fen=True)

    # A depth below one is refused or made sound: "go" still plays a move in the start position.
    yield Session(
        "console_negative_depth",
        lines("sd 2", "sd -5", "clock", "go", "getfen", "sd 2", "sd -99999999999", "go", "getfen", "quit"),
        expect=[r"^Computer's move: ", r"^Computer's move: "],
        forbid=[re.escape(NO_LEGAL_MOVES)],
        last_fen=True)

    odd_numbers = ["st", "sd", "time", "otim", "st x", "sd 2x", "time 1e9", "stx 5", "st5",
                   "st -1", "sd -5", "time -2147483648", "otim -5",
                   "st 99999999", "sd 2147483647", "time 2147483647", "otim 99999999999999999999",
                   "st 99999999999999999999", "sd -99999999999999999999", "time 99999999999999999999"]
    yield Session(
        "xboard_clock_extremes",
        lines("xboard", "force", *odd_numbers,
              "sd 2", "go", "force", "time -2147483648", "otim -2147483648", "go",
              "force", "st -1", "go", "force", "time 0", "go", "force", "his", "quit"),
        expect=[line_re("Error (missing number): st"), line_re("Error (missing number): sd"),
                line_re("Error (missing number): time"), line_re("Error (missing number): st"),
                r"^move ", r"^move ", r"^move ", r"^move ", r"^(?:\S+ ){4}$"])
    yield Session(
        "xboard_negative_depth",
        lines("xboard", "force", "sd 2", "sd -5", "go", "force", "sd 2", "sd -99999999999", "go",
              "force", "his", "quit"),
        expect=[r"^move ", r"^move ", r"^(?:\S+ ){2}$"])


def xboard_history_sessions():
    rng = Xorshift(99)
    storm = [rng.choice(["undo", "remove", "remove", "undo", "e2e4", "e7e5", "g1h3"]) for _ in range(6000)]
    yield Session(
        "xboard_undo_remove_storm",
        lines("xboard", "force", "e2e4", "e7e5", "d2d4", *storm, *(["remove"] * 2000), *(["undo"] * 4),
              "e2e4", "his", "remove", "his", "sd 2", "new", "e2e4", "remove", "his", "quit"),
        expect=[line_re("e4 "), line_re("e4 "), r"^move "])

    # A full record ends the game with a result claim, for the interface's move and for the engine's.
    shuffle = ["g1h3", "g8h6", "h3g1", "h6g8"] * (RECORDED_MOVES_MAX // 4 + 2)
    yield Session(
        "xboard_full_history",
        lines("xboard", "force", *shuffle[:RECORDED_MOVES_MAX], shuffle[RECORDED_MOVES_MAX],
              "sd 2", "go", "hint", "undo", "go", "force", "his", "quit"),
        expect=[line_re(GAME_TOO_LONG), line_re(GAME_TOO_LONG), r"^move "],
        checks=[longest_history_is(RECORDED_MOVES_MAX)])


def all_sessions():
    for maker in (long_game_sessions, perft_sessions, long_line_sessions, binary_sessions,
                  end_of_input_sessions, fen_sessions, clock_sessions, xboard_history_sessions):
        yield from maker()


# ---------------------------------------------------------------------------------------------
# Running


def run_session(engine, session):
    """Runs one session; returns (problems, seconds, stdout)."""
    env = dict(os.environ, **SANITIZER_ENV)
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="keldra-hostile-") as cwd:
        try:
            proc = subprocess.run([engine], input=session.data, cwd=cwd, env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=SESSION_TIMEOUT)
        except subprocess.TimeoutExpired as e:
            out = (e.stdout or b"").decode("latin-1")
            return [f"no end within {SESSION_TIMEOUT:.0f} s (hang)"], time.monotonic() - started, out
    seconds = time.monotonic() - started
    out = proc.stdout.decode("latin-1")
    err = proc.stderr.decode("latin-1")
    problems = []
    if proc.returncode != 0:
        meaning = STATUS_MEANING.get(proc.returncode, "signal" if proc.returncode < 0 else "")
        problems.append(f"exit status {proc.returncode}" + (f" ({meaning})" if meaning else ""))
    marks = [m for m in SANITIZER_MARKS if m in err]
    if marks:
        report = "\n      ".join(err.strip().splitlines()[:12])
        problems.append(f"sanitizer report on stderr ({', '.join(marks)}):\n      {report}")
    problems += output_problems(session, out)
    return problems, seconds, out


def output_problems(session, out):
    problems = []
    if session.console:
        for fen in printed_fens(out):
            why = fen_problem(fen)
            if why:
                problems.append(f"invalid FEN printed ({why}): {fen[:120]!r}")
        if session.last_fen:
            answers = out.split(PROMPT)
            last = answers[-2].rstrip("\n") if len(answers) >= 2 else ""
            why = fen_problem(last)
            if why:
                problems.append(f"last getfen answer is no FEN ({why}): {last[:120]!r}")
            elif session.final_fen is not None and last != session.final_fen:
                problems.append(f"last getfen answer {last!r}, expected {session.final_fen!r}")
        if session.data.endswith(b"\nquit\n") and not out.endswith(PROMPT + FAREWELL):
            problems.append(f"the session did not end at its quit: ...{out[-80:]!r}")
        if session.ends_at_prompt and not out.endswith(PROMPT):
            problems.append(f"output does not end at the prompt: ...{out[-80:]!r}")
    at = 0
    for pattern in session.expect:
        m = re.compile(pattern, re.M).search(out, at)
        if m is None:
            problems.append(f"missing (in order) {pattern!r}")
        else:
            at = m.end()
    for pattern in session.forbid:
        m = re.search(pattern, out, re.M)
        if m:
            problems.append(f"forbidden output {m.group(0)[:120]!r}")
    for check in session.checks:
        problems += check(out)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=KELDRA, help="engine binary (default: build/keldra)")
    parser.add_argument("--only", metavar="TEXT", help="run only the sessions whose name contains TEXT")
    parser.add_argument("--verbose", action="store_true", help="print the end of the output of failed sessions")
    args = parser.parse_args()
    engine = os.path.abspath(args.engine)
    if not os.access(engine, os.X_OK):
        print(f"engine {engine} not found or not executable")
        return 2

    sessions = [s for s in all_sessions() if not args.only or args.only in s.name]
    failed = []
    started = time.monotonic()
    for session in sessions:
        problems, seconds, out = run_session(engine, session)
        if problems:
            failed.append(session.name)
            print(f"FAIL {session.name} ({seconds:.2f} s)")
            for p in problems[:MAX_PROBLEMS_SHOWN]:
                print(f"    {p}")
            if len(problems) > MAX_PROBLEMS_SHOWN:
                print(f"    ... and {len(problems) - MAX_PROBLEMS_SHOWN} more")
            if args.verbose:
                print("    output ends: " + "\n    ".join(out[-1500:].splitlines()))
        else:
            print(f"ok   {session.name} ({seconds:.2f} s)")
        sys.stdout.flush()
    total = time.monotonic() - started
    if failed:
        print(f"hostile sessions: {len(failed)} of {len(sessions)} failed ({total:.1f} s): {', '.join(failed)}")
        return 1
    print(f"hostile sessions: all {len(sessions)} passed ({total:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
