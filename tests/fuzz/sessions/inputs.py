"""Random pieces of input: commands, odd numbers, moves, long words, raw bytes, FENs and line ends."""

from keldra_tools.fen import START_FEN
from .positions import SANE_FENS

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
# Lines that make the computer play one move, and odd commands now and then put between them.
CONSOLE_PLAY = (["on\n", "on ", "go\n", "on\r\n"], ["null\n", "his\n", "d\n", "undo\n", "redo\n", "eval\n"])
XBOARD_PLAY = (["go\n", "go\r\n", "go\n"], ["undo\n", "remove\n", "his\n", "force\n", "post\n", "nopost\n"])
INTERJECTION_CHANCE = 0.03
# How a book game starts in each mode: the new game, the moves typed, the computer asked to move.
BOOK_GAME = {
    "console": ("new\n", lambda moves: " ".join(moves) + ("\n" if moves else ""), "on\n"),
    "xboard": ("new\nforce\n", lambda moves: "".join(m + "\n" for m in moves), "go\n"),
}
# How a session ends in each mode: the quit lines (and what to try when the model refuses the one
# picked), and the commands left open at the end of the input.
SESSION_ENDS = {
    "console": (["quit\n", "bye\n", "q\n", "quit", "q\r\n"], ("quit\n", "\nquit\n"),
                ["setfen", "setfen ", "setfen rnbq", "st", "st ", "sd -", "sd +", "time", "perft",
                 "perft subtotals", "help", "help ", "e2e", "e2e4", "time 99999999999", "xboard", "moves",
                 "\x00", "undo", "perft lines1"]),
    "xboard": (["quit\n", "quit", "quit\r\n", "  quit\n"], ("quit\n",),
               ["sd 2", "e2e4", "time", "go", "hint", "st", "x" * 300, "new", "undo", "\x00"]),
}


def sometimes(rng, p):
    """True with probability p."""
    return rng.random() < p


def random_bytes(rng, n, newline_ok=False):
    """n random bytes, NUL instead of a line end unless newline_ok."""
    out = bytearray()
    for _ in range(n):
        c = rng.randrange(256)
        if c == 10 and not newline_ok:
            c = 0
        out.append(c)
    return bytes(out)


def random_word(rng):
    """A short random word of letters, digits and signs."""
    alphabet = "abcdefghijklmnopqrstuvwxyz0123456789-+=/#.!?@KQRBNACPkqrbnacp"
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(1, 20)))


def random_square(rng, wild=False):
    """A square, or with wild a square-like pair off the board."""
    if wild:
        return rng.choice("abcdefghijklz`" + "ABJ") + rng.choice("0123456789")
    return rng.choice(FILES) + str(rng.randint(1, 8))


def random_coord_move(rng):
    """Move text: promotions with odd letters, castling, squares off the board."""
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
    """A word around the reader's 255-character limit."""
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
    """A number argument: mostly small, sometimes odd."""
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
    """FEN text: a known position, a castling or en passant case, a damaged one or a hostile one."""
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
    """plies moves of knights going out and back, from the start position."""
    w = rng.choice(SHUFFLES)
    b = rng.choice(BLACK_SHUFFLES)
    cycle = [w[0], b[0], w[1], b[1]]
    return [cycle[k % 4] for k in range(plies)]


def line_end(rng):
    """LF mostly, sometimes CR-LF or a lone CR."""
    r = rng.random()
    if r < 0.8:
        return "\n"
    if r < 0.96:
        return "\r\n"
    return "\r"
