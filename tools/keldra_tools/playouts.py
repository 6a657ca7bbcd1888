"""Random playouts from the start position, uniform or weighted towards chosen kinds of move.

A small board model weights the moves (captures, checks, promotions, pawn pushes); only
Fairy-Stockfish decides what is legal.
"""

import re

FILES = "abcdefghij"
FILE_COUNT = 10
KNIGHT_JUMPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
DIAGONALS = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
LINES = [(1, 0), (-1, 0), (0, 1), (0, -1)]

# Move weights of the playout styles: a move earns the bonus of each class it belongs to.
# "tactical" seeks captures and checks, "pawns" races pawns to promotion (and so gives
# double pushes next to enemy pawns, that is en passant chances); "uniform" has no bonus.
STOP_CHANCE = 0.25
STYLE_WEIGHTS = {
    "uniform": None,
    "tactical": {"capture": 4, "check": 4, "promotion": 8, "pawn": 1, "advanced pawn": 2},
    "pawns": {"capture": 2, "check": 1, "promotion": 30, "pawn": 8, "advanced pawn": 16},
}


def parse_board(fen):
    """{(file, rank): letter} of a FEN board field, files 0..9, ranks 1..8."""
    board = {}
    for i, row in enumerate(fen.split()[0].split("/")):
        rank = 8 - i
        file = 0
        for run in re.findall(r"\d+|\D", row):
            if run.isdigit():
                file += int(run)
            else:
                board[(file, rank)] = run
                file += 1
    return board


def square(text):
    """(file, rank) of square text such as "e2"."""
    return FILES.index(text[0]), int(text[1:])


def is_own(letter, white):
    """Whether a piece letter belongs to the side given."""
    return letter.isupper() == white


def attacked(board, target, by_white):
    """Whether the side by_white attacks square target on board."""
    tf, tr = target
    pawn_rank = tr - 1 if by_white else tr + 1
    for df in (-1, 1):
        if board.get((tf + df, pawn_rank)) == ("P" if by_white else "p"):
            return True

    def piece_at(f, r, kinds):
        """Whether an attacker of one of the kinds stands on the square."""
        p = board.get((f, r))
        return p is not None and is_own(p, by_white) and p.upper() in kinds

    for df, dr in KNIGHT_JUMPS:
        if piece_at(tf + df, tr + dr, "NACJ"):
            return True
    for df in (-1, 0, 1):
        for dr in (-1, 0, 1):
            if (df or dr) and piece_at(tf + df, tr + dr, "K"):
                return True
    for dirs, kinds in ((DIAGONALS, "BAQJ"), (LINES, "RCQ")):
        for df, dr in dirs:
            f, r = tf + df, tr + dr
            while 0 <= f < 10 and 1 <= r <= 8:
                if (f, r) in board:
                    if piece_at(f, r, kinds):
                        return True
                    break
                f, r = f + df, r + dr
    return False


def castling_rook(board, move):
    """(rook's square, rook's target) of a castling move, else None: the king moving two files
    or more (the rook the nearest one beyond its target's side), or onto its own rook (random
    arrays: the king ends on c or i, the rook beside it on d or h)."""
    frm, to = square(move[0:2]), square(move[2:4])
    king = board.get(frm, " ")
    if king.upper() != "K":
        return None
    target = board.get(to)
    if target is not None and target == ("R" if king.isupper() else "r"):
        return to, ((7 if to[0] > frm[0] else 3), frm[1])
    if abs(to[0] - frm[0]) < 2:
        return None
    step = 1 if to[0] > frm[0] else -1
    f = to[0]
    while 0 <= f < FILE_COUNT and board.get((f, frm[1])) is None:
        f += step
    return (f, frm[1]), (to[0] - step, frm[1])


def after_move(board, move):
    """The board after a legal move in coordinate notation (castling as the king's move, or as
    the king taking its own rook)."""
    b = dict(board)
    frm, to = square(move[0:2]), square(move[2:4])
    rook = castling_rook(board, move)
    p = b.pop(frm)
    white = p.isupper()
    if p.upper() == "P" and frm[0] != to[0] and to not in b:
        b.pop((to[0], frm[1]), None)  # en passant
    if rook is not None:
        letter = b.pop(rook[0])
        if rook[0] == to:  # the king took its rook: it ends on c or i
            to = ((8 if to[0] > frm[0] else 2), frm[1])
        b[rook[1]] = letter
    if len(move) > 4:
        p = move[4].upper() if white else move[4].lower()
    b[to] = p
    return b


def is_castling(board, move):
    """Whether a move is a castling."""
    return castling_rook(board, move) is not None


def move_weight(board, move, white, bonus):
    """Playout weight of a move: 1 plus the style's bonus for each class the move is in."""
    frm, to = square(move[0:2]), square(move[2:4])
    mover = board[frm]
    weight = 1
    if to in board or (mover.upper() == "P" and frm[0] != to[0]):
        weight += bonus["capture"]
    if len(move) > 4:
        weight += bonus["promotion"]
    elif mover.upper() == "P":
        advanced = frm[1] >= 5 if white else frm[1] <= 4
        weight += bonus["advanced pawn" if advanced else "pawn"]
    after = after_move(board, move)
    king = "k" if white else "K"
    for sq, p in after.items():
        if p == king:
            if attacked(after, sq, white):
                weight += bonus["check"]
            break
    return weight


def playout(fairy, rng, plies, style, start=None):
    """Moves of one random game of at most `plies` plies from the start position (or the FEN
    `start`).

    The weighted styles may also stop early, at a position where a castling, an en passant
    capture or a promotion is to be had or the side to move is in check."""
    bonus = STYLE_WEIGHTS[style]
    moves = []
    for _ in range(plies + 1):
        fairy.set_position(start, moves)
        legal = fairy.legal_moves()
        if not legal:
            break
        if bonus:
            fen, checkers = fairy.board()
            board = parse_board(fen)
            if moves and rng.random() < STOP_CHANCE and (checkers or fen.split()[3] != "-" or any(
                    len(m) > 4 or is_castling(board, m) for m in legal)):
                break
        if len(moves) == plies:
            break
        if bonus:
            white = fen.split()[1] == "w"
            weights = [move_weight(board, m, white, bonus) for m in legal]
            moves.append(rng.choices(legal, weights)[0])
        else:
            moves.append(rng.choice(legal))
    return moves
