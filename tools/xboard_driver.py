"""Games between Keldra and Fairy-Max over the xboard protocol, judged by Fairy-Stockfish.

The driver plays the part of a graphical interface: it starts Keldra and sends
"xboard", then per game "new", the usual set-up lines, a time or depth control,
"go" or the opponent's moves, and at the end "force" and "result".  Every move
either engine sends is checked against Fairy-Stockfish's legal-move list, and
the driver itself decides when a game is over (mate, stalemate, fifty moves,
threefold repetition, bare kings or a lone minor piece, or the ply cap).

Used by tests/xboard_games_test.py (two short games), tools/match and tools/soak.
"""

import collections
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KELDRA = os.path.join(ROOT, "build", "keldra")
FAIRY_MAX = "/usr/games/fairymax"
FAIRY_STOCKFISH = "/usr/games/fairy-stockfish"
BOOK_DIR = os.path.join(ROOT, "books")

RESULT_RE = re.compile(r"^(1-0|0-1|1/2-1/2)\s*\{[^}]*\}")

# Lines a graphical interface sends at the start of a game that Keldra does not know;
# each must be answered with "Error (unknown command): <first word>".
GUI_SETUP_UNKNOWN = ["random", "variant gothic", "level 40 5 0", "hard"]
# Sent once in the middle of a game, before an opponent's move.
GUI_MIDGAME_UNKNOWN = ["computer", "accepted setboard"]


class EngineFault(RuntimeError):
    """An engine crashed, hung, or broke the protocol; `engine` names which one.

    `kind` says what went wrong where the driver knows it: "crash" (the process died),
    "hang" (no answer in time) or "protocol" (a reply the protocol does not allow)."""

    def __init__(self, engine, message, kind="protocol"):
        super().__init__(f"{engine}: {message}")
        self.engine = engine
        self.message = message
        self.kind = kind


class Child:
    """A child process spoken to line by line; its output is read by a thread into a queue.

    With split_stderr the standard error stream is kept apart, its lines collected in
    `stderr_lines` (call stderr_text() once the process has ended to get all of them).
    `last_stamp` is the monotonic time at which the line read last arrived."""

    def __init__(self, name, argv, cwd=None, log=None, split_stderr=False):
        self.name = name
        self.log = log
        self.proc = subprocess.Popen(
            argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE if split_stderr else subprocess.STDOUT,
            text=True, bufsize=1, start_new_session=True)
        self.lines = queue.Queue()
        self.stamps = collections.deque()  # arrival time of each line in `lines`
        self.last_stamp = None
        self.sent = []  # every line sent, for fault reports
        self.stderr_lines = []
        self._stderr_thread = None
        threading.Thread(target=self._pump, daemon=True).start()
        if split_stderr:
            self._stderr_thread = threading.Thread(target=self._pump_stderr, daemon=True)
            self._stderr_thread.start()

    def _pump(self):
        for line in self.proc.stdout:
            self.stamps.append(time.monotonic())
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def _pump_stderr(self):
        for line in self.proc.stderr:
            self.stderr_lines.append(line.rstrip("\r\n"))

    def stderr_text(self, timeout=5):
        """Everything the process wrote to standard error (split_stderr only)."""
        if self._stderr_thread is not None and self.proc.poll() is not None:
            self._stderr_thread.join(timeout)
        return "\n".join(self.stderr_lines)

    def send(self, line):
        self.sent.append(line)
        if self.log:
            self.log(f"{self.name} < {line}")
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise EngineFault(self.name, f"died (exit {self.proc.poll()}) before reading {line!r}",
                              "crash")

    def read(self, deadline):
        """The next output line; EngineFault on end of output or when the deadline passes."""
        left = deadline - time.monotonic()
        try:
            line = self.lines.get(timeout=max(left, 0.001))
        except queue.Empty:
            raise EngineFault(self.name, f"no answer within the time limit; last lines sent: "
                                         f"{self.sent[-6:]}", "hang")
        if line is None:
            self.lines.put(None)
            code = self.proc.wait(timeout=5)
            how = (f"was killed by {signal.Signals(-code).name}" if code < 0
                   else f"exited with code {code}")
            raise EngineFault(self.name, f"{how}; last lines sent: {self.sent[-6:]}", "crash")
        self.last_stamp = self.stamps.popleft()
        if self.log:
            self.log(f"{self.name} > {line}")
        return line

    def interrupt(self):
        if self.log:
            self.log(f"{self.name} < (SIGINT)")
        os.kill(self.proc.pid, signal.SIGINT)

    def alive(self):
        return self.proc.poll() is None

    def close(self):
        """Asks the process to quit, then kills it (only this child) if it does not."""
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write("quit\n")
                self.proc.stdin.flush()
            except (BrokenPipeError, OSError):
                pass
            try:
                self.proc.wait(timeout=2)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=5)
        for stream in (self.proc.stdin, self.proc.stdout):
            try:
                stream.close()
            except OSError:
                pass


class Judge:
    """Fairy-Stockfish over UCI: legal moves, check and FEN of a position given by its moves."""

    def __init__(self, path=FAIRY_STOCKFISH):
        self.child = Child("Fairy-Stockfish", [path])
        self.child.send("uci")
        self._until(lambda l: l == "uciok")
        self.child.send("setoption name UCI_Variant value gothic")
        self.child.send("isready")
        self._until(lambda l: l == "readyok")

    def _until(self, done, timeout=30):
        deadline = time.monotonic() + timeout
        lines = []
        while True:
            line = self.child.read(deadline)
            lines.append(line)
            if done(line):
                return lines

    def position(self, moves):
        """(set of legal moves, side to move in check, FEN) after `moves` from the start."""
        self.child.send("position startpos moves " + " ".join(moves) if moves
                        else "position startpos")
        self.child.send("d")
        shown = self._until(lambda l: l.startswith("Checkers:"))
        fen = next(l[len("Fen: "):] for l in shown if l.startswith("Fen: "))
        in_check = shown[-1][len("Checkers:"):].strip() != ""
        self.child.send("go perft 1")
        listed = self._until(lambda l: l.startswith("Nodes searched:"))
        legal = {l.split(":")[0].strip() for l in listed if re.match(r"^\S+: \d+$", l)}
        return legal, in_check, fen

    def close(self):
        self.child.close()


def insufficient_material(fen):
    """Bare kings, or a single knight or bishop beside them: neither side can mate."""
    others = [c for c in fen.split()[0] if c.isalpha() and c not in "kK"]
    return not others or (len(others) == 1 and others[0] in "nNbB")


def game_end(legal, in_check, fen, keys, ply, ply_cap):
    """(result, reason) when the game is over, else None.  `keys` counts positions seen."""
    white_to_move = fen.split()[1] == "w"
    if not legal:
        if in_check:
            return ("0-1", "Black mates") if white_to_move else ("1-0", "White mates")
        return "1/2-1/2", "Stalemate"
    fields = fen.split()
    if len(fields) > 4 and int(fields[4]) >= 100:
        return "1/2-1/2", "Draw by fifty move rule"
    if keys.get(" ".join(fields[:4]), 0) >= 3:
        return "1/2-1/2", "Draw by repetition"
    if insufficient_material(fen):
        return "1/2-1/2", "Insufficient material"
    if ply >= ply_cap:
        return "1/2-1/2", f"Ply cap of {ply_cap} reached"
    return None


# The result line Keldra itself prints when a game ends this way; None: it prints none.
KELDRA_CLAIMS = {
    "White mates": "1-0 {White mates}",
    "Black mates": "0-1 {Black mates}",
    "Stalemate": "1/2-1/2 {Stalemate}",
    "Draw by fifty move rule": "1/2-1/2 {Draw by fifty move rule}",
}


def parse_control(text):
    """'st:N' seconds a move, 'sd:N' plies, or 'clock:BASE+INC' in centiseconds."""
    kind, _, value = text.partition(":")
    if kind in ("st", "sd") and value.isdigit():
        return kind, int(value)
    if kind == "clock":
        base, _, inc = value.partition("+")
        if base.isdigit() and (inc or "0").isdigit():
            return kind, (int(base), int(inc or "0"))
    raise ValueError(f"time control {text!r}: use st:N, sd:N or clock:BASE+INC")


class Keldra:
    """Keldra in xboard mode, with the replies it owes kept track of."""

    NAME = "Keldra"

    def __init__(self, path=KELDRA, book_dir=None, log=None, split_stderr=False):
        self.tmpdir = None
        if book_dir is None:
            self.tmpdir = tempfile.mkdtemp(prefix="keldra-xboard-")
            cwd = self.tmpdir
        else:
            cwd = book_dir
        self.child = Child(self.NAME, [os.path.abspath(path)], cwd=cwd, log=log,
                           split_stderr=split_stderr)
        self.expected_errors = []  # words of unknown commands whose error line is still due
        self.claims = []  # result lines printed, in order
        try:
            self.child.send("xboard")
            self.expect_unknown("protover 2")
            self.sync(10)
        except EngineFault:
            self.close()  # no process is left behind by a failed start
            raise

    def expect_unknown(self, line):
        self.child.send(line)
        self.expected_errors.append(line.split()[0])

    def _take(self, line):
        """Bookkeeping for one output line; returns the move if it is a move line."""
        if line.startswith("move "):
            return line[5:].strip()
        if line.startswith("Error"):
            m = re.match(r"^Error \(unknown command\): (\S+)$", line)
            if m and self.expected_errors and m.group(1) == self.expected_errors[0]:
                self.expected_errors.pop(0)
                return None
            raise EngineFault(self.NAME, f"unexpected reply {line!r}; last lines sent: "
                                         f"{self.child.sent[-6:]}")
        if RESULT_RE.match(line):
            self.claims.append(line)
        return None

    def sync(self, timeout):
        """Reads until every error reply owed has come; a move in between is a fault."""
        deadline = time.monotonic() + timeout
        while self.expected_errors:
            try:
                line = self.child.read(deadline)
            except EngineFault as fault:
                raise EngineFault(self.NAME, f"{fault.message} (still owed an error reply to: "
                                             f"{', '.join(self.expected_errors)})",
                              fault.kind) from None
            move = self._take(line)
            if move is not None:
                raise EngineFault(self.NAME, f"sent 'move {move}' when no move was asked for; "
                                             f"last lines sent: {self.child.sent[-6:]}")

    def read_move(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            move = self._take(self.child.read(deadline))
            if move is not None:
                if self.expected_errors:
                    raise EngineFault(self.NAME, f"no error reply to {self.expected_errors} "
                                                 f"before 'move {move}'")
                return move

    def close(self):
        self.child.close()
        if self.tmpdir:
            shutil.rmtree(self.tmpdir, ignore_errors=True)


class FairyMax:
    """Fairy-Max in xboard mode playing gothic."""

    NAME = "Fairy-Max"

    def __init__(self, path=FAIRY_MAX, log=None, split_stderr=False):
        self.child = Child(self.NAME, [path], log=log, split_stderr=split_stderr)
        self.pings = 0
        try:
            self.child.send("xboard")
            self.child.send("protover 2")
            deadline = time.monotonic() + 10
            while self.child.read(deadline) != "feature done=1":
                pass
        except EngineFault:
            self.close()  # no process is left behind by a failed start
            raise

    def read_move(self, timeout):
        """The move it plays, or ('claim', line) when it ends the game itself."""
        deadline = time.monotonic() + timeout
        while True:
            line = self.child.read(deadline)
            if line.startswith("move "):
                return line[5:].strip()
            if line.startswith("Illegal move"):
                raise EngineFault(self.NAME, f"refused a move the judge takes as legal: {line!r}; "
                                             f"last lines sent: {self.child.sent[-4:]}")
            if RESULT_RE.match(line) or line.startswith("resign"):
                return ("claim", line)

    def sync(self, timeout):
        """Discards its output up to the answer to a ping, e.g. a move or a result line."""
        self.pings += 1
        self.child.send(f"ping {self.pings}")
        deadline = time.monotonic() + timeout
        while self.child.read(deadline) != f"pong {self.pings}":
            pass

    def close(self):
        self.child.close()


class Game:
    """One game's record."""

    def __init__(self, keldra_white):
        self.keldra_white = keldra_white
        self.moves = []
        self.result = "*"
        self.reason = ""
        self.notes = []

    @property
    def white(self):
        return "Keldra" if self.keldra_white else "Fairy-Max"

    @property
    def black(self):
        return "Fairy-Max" if self.keldra_white else "Keldra"

    def keldra_score(self):
        """'win', 'draw' or 'loss' from Keldra's side."""
        if self.result == "1/2-1/2":
            return "draw"
        white_won = self.result == "1-0"
        return "win" if white_won == self.keldra_white else "loss"

    def movetext(self):
        parts = []
        for i, move in enumerate(self.moves):
            if i % 2 == 0:
                parts.append(f"{i // 2 + 1}.")
            parts.append(move)
        return " ".join(parts)


def play_game(keldra, fairy, judge, keldra_white, keldra_control=("clock", (1000, 10)),
              fairy_control=("sd", 4), ply_cap=120, move_timeout=30.0, sigint="once",
              gui_noise=True):
    """Plays one game; returns a Game.  Raises EngineFault when an engine misbehaves."""
    game = Game(keldra_white)
    kc = keldra.child

    # Game set-up as an interface sends it: new, its own options, then the controls.
    kc.send("new")
    if gui_noise:
        for line in GUI_SETUP_UNKNOWN:
            keldra.expect_unknown(line)
        kc.send("post")
    kind, value = keldra_control
    clock_cs = inc_cs = None
    if kind == "clock":
        clock_cs, inc_cs = value
    else:
        kc.send(f"{kind} {value}")
    keldra.sync(10)
    keldra.claims.clear()

    fc = fairy.child
    fc.send("new")
    fc.send("variant gothic")
    fc.send(f"{fairy_control[0]} {fairy_control[1]}")

    if keldra_white:
        kc.send("force")  # an interface often sets up in force mode, then starts with go

    keys = {}
    legal, in_check, fen = judge.position([])
    keys[" ".join(fen.split()[:4])] = 1
    interrupted = noise_sent = False
    end = None
    keldra_to_move = keldra_white
    first = True

    while end is None:
        ply = len(game.moves)
        if keldra_to_move:
            if clock_cs is not None:
                kc.send(f"time {max(clock_cs, 1)}")
                kc.send(f"otim {max(clock_cs, 1)}")
            if first:
                kc.send("go")
            else:
                # An interface interrupts the engine before passing on the opponent's move.
                if sigint == "always" or (sigint == "once" and not interrupted and ply >= 6):
                    kc.interrupt()
                    interrupted = True
                if gui_noise and not noise_sent and ply >= 9:
                    for line in GUI_MIDGAME_UNKNOWN:
                        keldra.expect_unknown(line)
                    noise_sent = True
                opponent_move = game.moves[-1]
                kc.send(opponent_move)
            started = time.monotonic()
            move = keldra.read_move(move_timeout)
            spent_cs = int((time.monotonic() - started) * 100)
            if keldra.claims:
                raise EngineFault("Keldra", f"announced {keldra.claims} while the game goes on "
                                            f"(moves: {' '.join(game.moves)})")
            if move not in legal:
                raise EngineFault("Keldra", f"illegal move {move!r} after: "
                                            f"{' '.join(game.moves) or '(start)'}; FEN {fen}")
            if clock_cs is not None:
                clock_cs += inc_cs - spent_cs
                if clock_cs < 0:
                    game.moves.append(move)
                    end = ("0-1" if keldra_white else "1-0", "Keldra lost on time")
                    break
            game.moves.append(move)
            fc.send(move)
        else:
            if first:
                fc.send("go")
            reply = fairy.read_move(move_timeout)
            if isinstance(reply, tuple):
                end = claim_result(reply[1], keldra_white)
                game.notes.append(f"Fairy-Max ended the game: {reply[1]!r}")
                break
            move = reply.lower()
            if move not in legal:
                raise EngineFault("Fairy-Max", f"illegal move {move!r} after: "
                                               f"{' '.join(game.moves) or '(start)'}")
            game.moves.append(move)
        first = False
        legal, in_check, fen = judge.position(game.moves)
        key = " ".join(fen.split()[:4])
        keys[key] = keys.get(key, 0) + 1
        end = game_end(legal, in_check, fen, keys, len(game.moves), ply_cap)
        keldra_to_move = not keldra_to_move
        if end is not None and keldra_to_move:
            # The last move was Fairy-Max's: Keldra is told it as an interface would.  On mate
            # or stalemate it must see it is over by itself; on other ends it gets it in force mode.
            if end[1] not in ("White mates", "Black mates", "Stalemate"):
                kc.send("force")
            kc.send(game.moves[-1])

    game.result, game.reason = end
    # Close the game: force, then the result, which Keldra answers with an error line that
    # marks the end of its output for this game.
    kc.send("force")
    keldra.expect_unknown(f"result {game.result} {{{game.reason}}}")
    keldra.sync(move_timeout)
    fc.send("force")
    fc.send(f"result {game.result} {{{game.reason}}}")
    fairy.sync(move_timeout)
    expected = KELDRA_CLAIMS.get(game.reason)
    if game.reason.startswith("Fairy-Max") or "on time" in game.reason:
        expected = None
    got = keldra.claims
    if expected is not None and got != [expected]:
        raise EngineFault("Keldra", f"game ended '{game.result} {{{game.reason}}}' but Keldra "
                                    f"printed {got or 'no result line'}")
    if expected is None and got:
        raise EngineFault("Keldra", f"printed {got} at a game end '{game.reason}'")
    if sigint != "never" and not kc.alive():
        raise EngineFault("Keldra", "died after SIGINT")
    return game


def claim_result(line, keldra_white):
    """A Fairy-Max result line or resignation as (result, reason)."""
    if line.startswith("resign"):
        # Fairy-Max resigns: Keldra wins.
        return ("1-0" if keldra_white else "0-1"), "Fairy-Max resigns"
    m = RESULT_RE.match(line)
    reason = line[m.end(1):].strip().strip("{}")
    return m.group(1), f"Fairy-Max claims: {reason}"


def print_game(game, number=None, out=sys.stdout):
    head = f"Game {number}: " if number is not None else ""
    print(f"{head}{game.white} - {game.black}", file=out)
    print(f"  {game.movetext()}", file=out)
    print(f"  {game.result} {{{game.reason}}} after {len(game.moves)} plies", file=out)
    for note in game.notes:
        print(f"  note: {note}", file=out)
    out.flush()


def install_termination_handler():
    """SIGTERM (e.g. a test runner's time-out) raises SystemExit, so cleanup code runs."""
    def handler(signum, frame):
        raise SystemExit(128 + signum)
    signal.signal(signal.SIGTERM, handler)
