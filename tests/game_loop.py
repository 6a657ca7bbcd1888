"""Games of Keldra's xboard mode against an xboard opponent (Fairy-Max), judged by Fairy-Stockfish.

The loop plays the part of a graphical interface: per game "new", the usual set-up lines, a time
or depth control, "time"/"otim" before each move on a clock, "go" or the opponent's moves (with
SIGINT before them, as xboard sends it), and at the end "force" and "result". Every move either
engine sends is checked against Fairy-Stockfish's legal-move list, and the loop itself decides
when a game is over (mate, stalemate, fifty moves, threefold repetition, bare kings or a lone
minor piece, or the ply cap). A side on a clock whose move comes after its time ran out loses
on time; the clock is kept by wall time, from the arrival of each line, as an interface keeps it.

Used by tests/xboard_games_test.py (two short games) and the soak (tests/soak/soak.py).
"""

import dataclasses
import sys
import time

from keldra_tools.fen import position_key
from keldra_tools.peers import KELDRA, peer_path
from keldra_tools.process import EmptyFolder, EngineFault
from keldra_tools.xboard_client import RESULT_RE, Claim, XboardClient

# Lines a graphical interface sends at the start of a game that Keldra does not know;
# each must be answered with "Error (unknown command): <first word>".
GUI_SETUP_UNKNOWN = ("random", "variant gothic", "level 40 5 0", "hard")
# Sent once in the middle of a game, before an opponent's move.
GUI_MIDGAME_UNKNOWN = ("computer", "accepted setboard")
MIDGAME_NOISE_PLY = 9
FIRST_SIGINT_PLY = 6  # with sigint "once": the first opponent move from this ply on
SETUP_TIMEOUT = 10.0
JUDGE_TIMEOUT = 30.0
FIFTY_MOVES_PLIES = 100
REPETITIONS = 3
KELDRA_NAME = "Keldra"

# The result line Keldra itself prints when a game ends this way; None: it prints none.
KELDRA_CLAIMS = {
    "White mates": "1-0 {White mates}",
    "Black mates": "0-1 {Black mates}",
    "Stalemate": "1/2-1/2 {Stalemate}",
    "Draw by fifty move rule": "1/2-1/2 {Draw by fifty move rule}",
}
# Game ends the side to move sees by itself, without being put in force mode first.
NO_MOVE_ENDS = ("White mates", "Black mates", "Stalemate")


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


def level_line(base_cs, inc_cs):
    """The "level" line an interface sends for a sudden-death control with an increment.

    The increment is given in whole seconds, as the protocol's level line has it."""
    seconds = base_cs // 100
    return f"level 0 {seconds // 60}:{seconds % 60:02d} {inc_cs // 100}"


class Clock:
    """A side's remaining time in seconds, kept by wall time as an interface keeps it."""

    def __init__(self, base_cs, inc_cs):
        self.left = base_cs / 100.0
        self.inc = inc_cs / 100.0

    def centiseconds(self):
        """The time left as "time"/"otim" tell it; never 0, which would read as no clock."""
        return max(int(self.left * 100), 1)

    def spend(self, seconds):
        """Takes off the time a move took; False when the flag fell before the move came."""
        self.left -= seconds
        if self.left < 0:
            return False
        self.left += self.inc
        return True


def clock_of(control):
    """The clock of a control, or None when it is no clock."""
    return Clock(*control[1]) if control[0] == "clock" else None


@dataclasses.dataclass
class Interface:
    """How the interface runs a game: the controls, the lines Keldra must refuse, SIGINT and limits.

    Controls are ("clock", (BASE_CS, INC_CS)), ("st", SECONDS) or ("sd", PLIES). sigint is
    "always" (before every opponent move), "once" (the first from first_sigint_ply on) or "never"."""

    keldra_control: tuple
    opponent_control: tuple
    ply_cap: int
    move_timeout: float
    sigint: str = "once"
    first_sigint_ply: int = FIRST_SIGINT_PLY
    keldra_refuses: tuple = GUI_SETUP_UNKNOWN
    midgame_refuses: tuple = GUI_MIDGAME_UNKNOWN
    opponent_setup: tuple = ()


class Game:
    """One game's record; `time_loss` is (engine, message) when a side lost on time."""

    def __init__(self, keldra_white, opponent="Fairy-Max"):
        self.keldra_white = keldra_white
        self.opponent = opponent
        self.moves = []
        self.result = "*"
        self.reason = ""
        self.notes = []
        self.time_loss = None
        self.keldra_low_clock = None  # seconds left before its move, lowest seen
        self.keldra_longest_move = 0.0  # seconds

    @property
    def white(self):
        """The white player's name."""
        return KELDRA_NAME if self.keldra_white else self.opponent

    @property
    def black(self):
        """The black player's name."""
        return self.opponent if self.keldra_white else KELDRA_NAME

    def keldra_score(self):
        """'win', 'draw' or 'loss' from Keldra's side."""
        if self.result == "1/2-1/2":
            return "draw"
        return "win" if (self.result == "1-0") == self.keldra_white else "loss"

    def movetext(self):
        """The moves with move numbers, as PGN has them."""
        parts = []
        for i, move in enumerate(self.moves):
            if i % 2 == 0:
                parts.append(f"{i // 2 + 1}.")
            parts.append(move)
        return " ".join(parts)


def start_keldra(path=KELDRA, book_dir=None, log=None, stderr="merge"):
    """Keldra in xboard mode, held to the protocol; in book_dir, else in an empty folder (no book)."""
    cwd = book_dir if book_dir is not None else EmptyFolder("keldra-xboard-")
    return XboardClient(path, KELDRA_NAME, cwd=cwd, checked=True, log=log,
                        stderr=stderr)


def start_fairy_max(path=None, log=None, stderr="merge"):
    """Fairy-Max in xboard mode, the sparring partner."""
    return XboardClient(path or peer_path("fairymax"), "Fairy-Max", log=log, stderr=stderr)


def judge_position(judge, moves):
    """(set of legal moves, side to move in check, FEN) after `moves` from the start."""
    judge.set_position(None, moves)
    fen, checkers = judge.board(JUDGE_TIMEOUT)
    return set(judge.legal_moves(JUDGE_TIMEOUT)), bool(checkers), fen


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
    if len(fields) > 4 and int(fields[4]) >= FIFTY_MOVES_PLIES:
        return "1/2-1/2", "Draw by fifty move rule"
    if keys.get(position_key(fen), 0) >= REPETITIONS:
        return "1/2-1/2", "Draw by repetition"
    if insufficient_material(fen):
        return "1/2-1/2", "Insufficient material"
    if ply >= ply_cap:
        return "1/2-1/2", f"Ply cap of {ply_cap} reached"
    return None


def claim_result(line, keldra_white, opponent):
    """An opponent's result line or resignation as (result, reason)."""
    if line.startswith("resign"):
        return ("1-0" if keldra_white else "0-1"), f"{opponent} resigns"
    m = RESULT_RE.match(line)
    reason = line[m.end(1):].strip().strip("{}")
    return m.group(1), f"{opponent} claims: {reason}"


def claim_problem(game, claims):
    """What is wrong with the result lines Keldra printed at the game's end, or None."""
    if "on time" in game.reason:
        return None  # the last move may have ended the game too: any line Keldra printed is right
    expected = KELDRA_CLAIMS.get(game.reason)
    if expected is not None and claims != [expected]:
        return (f"game ended '{game.result} {{{game.reason}}}' but Keldra printed "
                f"{claims or 'no result line'}")
    if expected is None and claims:
        return f"printed {claims} at a game end '{game.reason}'"
    return None


class GameLoop:
    """One game in play: the clocks, the position as the judge sees it, what was sent when."""

    def __init__(self, game, keldra, opponent, judge, interface):
        self.game = game
        self.keldra = keldra
        self.opponent = opponent
        self.judge = judge
        self.interface = interface
        self.keldra_clock = clock_of(interface.keldra_control)
        self.opponent_clock = clock_of(interface.opponent_control)
        self.first = True
        self.interrupted = False
        self.noise_sent = False
        self.sent_at = None  # when the opponent was given the move it now answers

    def play(self):
        """Plays the game to its end and tells both engines the result."""
        game = self.game
        self.set_up()
        legal, in_check, fen = judge_position(self.judge, [])
        keys = {position_key(fen): 1}
        keldra_to_move = game.keldra_white
        end = None
        while end is None:
            end = self.keldra_turn(legal, fen) if keldra_to_move else self.opponent_turn(legal, fen)
            if end is not None:
                break
            self.first = False
            legal, in_check, fen = judge_position(self.judge, game.moves)
            keys[position_key(fen)] = keys.get(position_key(fen), 0) + 1
            end = game_end(legal, in_check, fen, keys, len(game.moves), self.interface.ply_cap)
            keldra_to_move = not keldra_to_move
            if end is not None and keldra_to_move:
                # The opponent's move ended the game: Keldra is told it as an interface would.  On
                # mate or stalemate it must see it is over by itself; on other ends it gets it in force mode.
                if end[1] not in NO_MOVE_ENDS:
                    self.keldra.send("force")
                self.keldra.send(game.moves[-1])
        game.result, game.reason = end
        self.close()

    def set_up(self):
        """Game set-up as an interface sends it: new, its own options, then the controls."""
        keldra, opponent, interface = self.keldra, self.opponent, self.interface
        keldra.send("new")
        for line in interface.keldra_refuses:
            keldra.expect_unknown(line)
        keldra.send("post")
        kind, value = interface.keldra_control
        if kind != "clock":
            keldra.send(f"{kind} {value}")
        keldra.sync(SETUP_TIMEOUT)
        keldra.claims.clear()
        opponent.send("new")
        opponent.send("variant gothic")
        kind, value = interface.opponent_control
        opponent.send(level_line(*value) if kind == "clock" else f"{kind} {value}")
        for line in interface.opponent_setup:
            opponent.send(line)
        if self.game.keldra_white:
            keldra.send("force")  # an interface often sets up in force mode, then starts with go

    def send_clocks(self, engine, own, other):
        """"time" and "otim" before a move of a side on a clock (with no other clock, its own twice)."""
        engine.send(f"time {own.centiseconds()}")
        engine.send(f"otim {(other or own).centiseconds()}")

    def keldra_turn(self, legal, fen):
        """Keldra's move: sent on, or the game's end when it came too late."""
        game, keldra, interface = self.game, self.keldra, self.interface
        ply = len(game.moves)
        if self.keldra_clock:
            self.send_clocks(keldra, self.keldra_clock, self.opponent_clock)
            low = game.keldra_low_clock
            game.keldra_low_clock = self.keldra_clock.left if low is None else min(low, self.keldra_clock.left)
        if self.first:
            keldra.send("go")
        else:
            if interface.sigint == "always" or (interface.sigint == "once" and not self.interrupted
                                                and ply >= interface.first_sigint_ply):
                keldra.process.interrupt()
                self.interrupted = True
            if interface.midgame_refuses and not self.noise_sent and ply >= MIDGAME_NOISE_PLY:
                for line in interface.midgame_refuses:
                    keldra.expect_unknown(line)
                self.noise_sent = True
            keldra.send(game.moves[-1])
        started = time.monotonic()
        reply = keldra.read_move(interface.move_timeout)
        if isinstance(reply, Claim):
            raise EngineFault(KELDRA_NAME, f"announced {keldra.claims} while the game goes on "
                                           f"(moves: {' '.join(game.moves)})")
        spent = keldra.process.last_stamp - started
        game.keldra_longest_move = max(game.keldra_longest_move, spent)
        self.take_move(KELDRA_NAME, reply, legal, fen)
        if self.keldra_clock and not self.keldra_clock.spend(spent):
            return self.lost_on_time(KELDRA_NAME, reply, spent, self.keldra_clock, not game.keldra_white)
        if self.opponent_clock:
            self.send_clocks(self.opponent, self.opponent_clock, self.keldra_clock)
        self.opponent.send(reply)
        self.sent_at = time.monotonic()
        return None

    def opponent_turn(self, legal, fen):
        """The opponent's move, or the game's end when it ends the game itself or moved too late."""
        game, opponent = self.game, self.opponent
        if self.first:
            if self.opponent_clock:
                self.send_clocks(opponent, self.opponent_clock, self.keldra_clock)
            opponent.send("go")
            self.sent_at = time.monotonic()
        reply = opponent.read_move(self.interface.move_timeout)
        if isinstance(reply, Claim):
            game.notes.append(f"{opponent.name} ended the game: {reply.line!r}")
            return claim_result(reply.line, game.keldra_white, opponent.name)
        spent = opponent.process.last_stamp - self.sent_at
        move = reply.lower()
        self.take_move(opponent.name, move, legal, fen)
        if self.opponent_clock and not self.opponent_clock.spend(spent):
            return self.lost_on_time(opponent.name, move, spent, self.opponent_clock, game.keldra_white)
        return None

    def take_move(self, engine, move, legal, fen):
        """Adds a move to the game; EngineFault when the judge does not list it as legal."""
        before = " ".join(self.game.moves) or "(start)"
        self.game.moves.append(move)
        if move not in legal:
            raise EngineFault(engine, f"illegal move {move!r} after: {before}; FEN {fen}", "illegal")

    def lost_on_time(self, engine, move, spent, clock, white_wins):
        """The end of a game whose side on move lost on time; the loss is recorded."""
        self.game.time_loss = (engine, f"lost on time: {move} took {spent:.3f} s with "
                                       f"{clock.left + spent:.3f} s left")
        return ("1-0" if white_wins else "0-1"), f"{engine} lost on time"

    def close(self):
        """Force mode and the result for both; Keldra answers the result with an error line that
        marks the end of its output for this game, after any result line of its own."""
        game, keldra, opponent = self.game, self.keldra, self.opponent
        result_line = f"result {game.result} {{{game.reason}}}"
        keldra.send("force")
        keldra.expect_unknown(result_line)
        keldra.sync(self.interface.move_timeout)
        opponent.send("force")
        opponent.send(result_line)
        opponent.sync(self.interface.move_timeout)
        problem = claim_problem(game, keldra.claims)
        if problem:
            raise EngineFault(KELDRA_NAME, problem)
        if self.interface.sigint != "never" and not keldra.process.alive():
            raise EngineFault(KELDRA_NAME, "died after SIGINT", "crash")


def play_game(game, keldra, opponent, judge, interface):
    """Plays one game into `game` (which keeps the moves so far when it fails) and returns it.
    Raises EngineFault when an engine misbehaves; a loss on time is no fault here."""
    GameLoop(game, keldra, opponent, judge, interface).play()
    return game


def print_game(game, number=None, out=sys.stdout):
    """Prints a game: the players, the moves, the result and any notes."""
    head = f"Game {number}: " if number is not None else ""
    print(f"{head}{game.white} - {game.black}", file=out)
    print(f"  {game.movetext()}", file=out)
    print(f"  {game.result} {{{game.reason}}} after {len(game.moves)} plies", file=out)
    for note in game.notes:
        print(f"  note: {note}", file=out)
    out.flush()
