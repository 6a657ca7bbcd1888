"""The random plans of a fuzz session: console junk and legal play, xboard junk and play, long games
to the end of the game history, book games, and the many ways a session ends."""

from .books import book_lines_of
from .input_model import GAME_HISTORY_SIZE
from .inputs import (BOOK_GAME, CONSOLE_PLAY, CONSOLE_SIMPLE, FULL_HISTORY_CONSOLE, FULL_HISTORY_XBOARD,
                     INTERJECTION_CHANCE, SESSION_ENDS, XBOARD_PLAY, XBOARD_SIMPLE, console_number,
                     line_end, long_word, random_bytes, random_coord_move, random_fen, random_word,
                     shuffle_moves, sometimes)
from .positions import SANE_FENS

# A long game ends a little short of the game history's end or runs into it.
LONG_GAME_PLIES = (GAME_HISTORY_SIZE - 70, GAME_HISTORY_SIZE + 20)


class Steps:
    """What a session sends, step by step; the session supplies the sending (send, send_first,
    send_bounded, settle, ensure_small_search, limit_line), the read-back syncs, rng, model, legal and stopped."""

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
            depth = rng.choice(["", "0", "1", "1", "2", "2", "3", "-1", "-99999", str(GAME_HISTORY_SIZE + 1),
                                str(GAME_HISTORY_SIZE * 2), "99999999999", "4294967297", "  2", "+1", "abc",
                                "2x", "\t1", str(GAME_HISTORY_SIZE - 1)])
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
        """A few lines of random console commands."""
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
        self.send_bounded("".join(lines))

    def autoplay(self, plies, lines):
        """The computer plays both sides: each "on" or "go" of lines (a pair: the lines that make
        one move, the odd commands now and then put between them) makes one move."""
        self.ensure_small_search()
        rng = self.rng
        movers, extras = lines
        text = ""
        for _ in range(plies):
            text += rng.choice(movers)
            if sometimes(rng, INTERJECTION_CHANCE):
                text += rng.choice(extras)
        self.send_bounded(text)
        self.plies_asked += plies

    def console_long_game(self):
        """A game to the end of the history: knights out and back, then moves at the limit."""
        rng = self.rng
        self.settle()
        self.send_first("new\n")
        plies = rng.randint(*LONG_GAME_PLIES)
        moves = shuffle_moves(rng, plies)
        if sometimes(rng, 0.3):
            k = rng.randrange(len(moves))
            moves[k:k] = ["null"] * rng.randint(1, 3)
        per_line = rng.choice([1, 4, 20])
        text = "".join(" ".join(moves[k:k + per_line]) + line_end(rng) for k in range(0, len(moves), per_line))
        self.send(text)
        self.plies_asked += plies
        self.at_full_history(self.console_sync, lambda: self.play_text(rng.choice(self.legal)),
                             FULL_HISTORY_CONSOLE)

    def xboard_long_game(self):
        """The same in xboard mode: knights out and back in force mode, then moves at the limit."""
        rng = self.rng
        self.settle()
        self.send_first("new\nforce\n")
        plies = rng.randint(*LONG_GAME_PLIES)
        text = "".join(m + line_end(rng) for m in shuffle_moves(rng, plies))
        self.send(text)
        self.plies_asked += plies
        self.at_full_history(self.xboard_sync, lambda: self.legal[0], FULL_HISTORY_XBOARD)

    def at_full_history(self, sync, pick, commands):
        """A few steps with the game history full: a listing read back by sync and the move pick()
        takes from it played, or one of commands."""
        rng = self.rng
        for _ in range(rng.randint(2, 10)):
            if rng.random() < 0.3:
                sync()
                if self.legal:
                    self.send_first(pick() + "\n")
            else:
                self.ensure_small_search()
                self.send_first(rng.choice(commands) + line_end(rng))

    def xboard_item(self):
        """One random xboard line, without its line end."""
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
        """A few random xboard lines."""
        lines = [self.xboard_item() + line_end(self.rng) for _ in range(self.rng.randint(1, 6))]
        self.send_bounded("".join(lines))

    def book_game(self, lines, mode):
        """A game started from a book line cut short, the computer then asked to move."""
        line = self.rng.choice(lines)
        k = self.rng.randint(0, max(0, len(line) - 1))
        new, moves_text, go = BOOK_GAME[mode]
        self.settle()
        self.send_first(new)
        self.ensure_small_search()
        self.send(moves_text(line[:k]) + go)

    def end(self, mode):
        """The session's end: a quit, the end of the input, or the end inside a command."""
        quits, fallbacks, tails = SESSION_ENDS[mode]
        rng = self.rng
        r = rng.random()
        if r < 0.4:
            self.send_first(rng.choice(quits), *fallbacks)
            self.send(b"", final=True)
        elif r < 0.7:
            self.send(b"", final=True)
        else:
            if not self.send(rng.choice(tails), final=True):
                self.send(b"", final=True)

    def run_plan(self):
        """Runs the session's plan: xboard play, legal console play, or console play and junk."""
        rng = self.rng
        book_lines = book_lines_of(self.books)
        long_game = sometimes(rng, 0.25)
        steps = rng.randint(4, 30)
        if self.kind == "xboard":
            return self.xboard_plan(steps, long_game, book_lines)
        if sometimes(rng, 0.85):
            self.send(self.limit_line())
        if self.kind == "play":
            return self.play_plan(steps * 2)
        return self.console_plan(steps, long_game, book_lines)

    def xboard_plan(self, steps, long_game, book_lines):
        """Perhaps a little console input first, then "xboard" and xboard steps."""
        rng = self.rng
        model = self.model
        if sometimes(rng, 0.3):
            self.send(self.limit_line())
        if sometimes(rng, 0.3):
            self.console_junk()
        if sometimes(rng, 0.5):
            self.ensure_small_search()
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
                self.autoplay(rng.randint(20, 80), XBOARD_PLAY)
            elif r < 0.45:
                self.xboard_junk()
            elif r < 0.75:
                self.xboard_sync()
                if self.legal:
                    self.send_first(self.play_text(self.legal[0]) + line_end(rng))
                    self.legal = []
            elif r < 0.85:
                self.autoplay(rng.randint(1, 12), XBOARD_PLAY)
            elif r < 0.93 and book_lines:
                self.book_game(book_lines, "xboard")
            else:
                self.send_first(self.limit_line())
        if not model.ended:
            self.end("xboard")

    def console_plan(self, steps, long_game, book_lines):
        """Console steps: junk, listings read back and moves from them, the computer's moves,
        long games, book games and odd positions; the session may switch to xboard on the way."""
        rng = self.rng
        model = self.model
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
                self.autoplay(rng.randint(20, 90), CONSOLE_PLAY)
            elif r < 0.40:
                self.console_junk()
            elif r < 0.72:
                self.console_sync()
                if self.legal and sometimes(rng, 0.9):
                    self.send_first(self.play_text(rng.choice(self.legal)) + line_end(rng))
                    self.legal = [m for m in self.legal if sometimes(rng, 0.3)]
            elif r < 0.80:
                self.autoplay(rng.randint(1, 10), CONSOLE_PLAY)
            elif r < 0.88 and book_lines:
                self.book_game(book_lines, "console")
            elif r < 0.94:
                self.send_first("setfen " + random_fen(rng) + line_end(rng))
            else:
                self.send_first(self.limit_line())
        if not (self.stopped or model.ended):
            self.end(model.mode)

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
                self.autoplay(rng.randint(1, 6), CONSOLE_PLAY)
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
            self.end("console")
