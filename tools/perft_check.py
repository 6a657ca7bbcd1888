#!/usr/bin/env python3
"""Differential perft: Keldra against Fairy-Stockfish on positions from seeded random playouts.

    python3 tools/perft-check --seed 7 [--positions 300] [--depth 3]

Each position is reached by a random playout from the start position: uniformly random
moves, or moves weighted towards captures and checks, or towards pawn pushes and
promotions; the weighted playouts may stop early where a castling, an en passant capture,
a promotion or a check is at hand. The position is then given to Keldra either as the
FEN that Fairy-Stockfish prints (cut to four fields) or by typing the playout's moves
after "new"; the FEN Keldra then prints must match. The positions of
tests/perft_test.cpp are checked as well. Both engines count perft to the chosen depth; on
a disagreement the per-move subtotals lead, one ply at a time, to the first move whose
count differs, down to depth 1, where the two move lists are printed.

Exit status: 0 when every count and FEN agreed, 1 otherwise.
"""

import argparse
import collections
import os
import random
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engines import (  # noqa: E402
    FAIRY_BINARY, KELDRA_BINARY, ROOT, START_FEN, EngineError, Fairy, Keldra, four_fields)

TABLE_SOURCE = os.path.join(ROOT, "tests", "perft_test.cpp")
FILES = "abcdefghij"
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


# ---------------------------------------------------------------- a small board model
# Only used to weight playout moves; the engines alone decide what is legal.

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
    return FILES.index(text[0]), int(text[1:])


def is_own(letter, white):
    return letter.isupper() == white


def attacked(board, target, by_white):
    """Whether the side by_white attacks square target on board."""
    tf, tr = target
    pawn_rank = tr - 1 if by_white else tr + 1
    for df in (-1, 1):
        if board.get((tf + df, pawn_rank)) == ("P" if by_white else "p"):
            return True

    def piece_at(f, r, kinds):
        p = board.get((f, r))
        return p is not None and is_own(p, by_white) and p.upper() in kinds

    for df, dr in KNIGHT_JUMPS:
        if piece_at(tf + df, tr + dr, "NAC"):
            return True
    for df in (-1, 0, 1):
        for dr in (-1, 0, 1):
            if (df or dr) and piece_at(tf + df, tr + dr, "K"):
                return True
    for dirs, kinds in ((DIAGONALS, "BAQ"), (LINES, "RCQ")):
        for df, dr in dirs:
            f, r = tf + df, tr + dr
            while 0 <= f < 10 and 1 <= r <= 8:
                if (f, r) in board:
                    if piece_at(f, r, kinds):
                        return True
                    break
                f, r = f + df, r + dr
    return False


def after_move(board, move):
    """The board after a legal move in coordinate notation (castling as the king's move)."""
    b = dict(board)
    frm, to = square(move[0:2]), square(move[2:4])
    p = b.pop(frm)
    white = p.isupper()
    if p.upper() == "P" and frm[0] != to[0] and to not in b:
        b.pop((to[0], frm[1]), None)  # en passant
    if p.upper() == "K" and abs(to[0] - frm[0]) == 3:  # castling: f->i with j->h, f->c with a->d
        rook_from, rook_to = ((9, frm[1]), (7, frm[1])) if to[0] > frm[0] else ((0, frm[1]), (3, frm[1]))
        b[rook_to] = b.pop(rook_from)
    if len(move) > 4:
        p = move[4].upper() if white else move[4].lower()
    b[to] = p
    return b


def is_castling(board, move):
    frm, to = square(move[0:2]), square(move[2:4])
    return board.get(frm, " ").upper() == "K" and abs(to[0] - frm[0]) == 3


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


# ---------------------------------------------------------------- positions

class Position:
    def __init__(self, label, fen=None, moves=()):
        self.label = label
        self.fen = fen          # None: the start position
        self.moves = list(moves)


def playout(fairy, rng, plies, style):
    """Moves of one random game of at most `plies` plies from the start position.

    The weighted styles may also stop early, at a position where a castling, an en passant
    capture or a promotion is to be had or the side to move is in check."""
    bonus = STYLE_WEIGHTS[style]
    moves = []
    for _ in range(plies + 1):
        fairy.set_position(None, moves)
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


def table_fens():
    """The FEN strings of the fixed perft table in tests/perft_test.cpp."""
    try:
        with open(TABLE_SOURCE) as f:
            text = f.read()
    except OSError:
        return []
    return re.findall(r'"([^"\s]+/[^"]+ [wb] [KQkq-]+ [a-j0-9-]+)"', text)


# ---------------------------------------------------------------- comparison

def set_up_keldra(keldra, fen, moves):
    """Puts the position into Keldra: setfen (or "new" for the start) and the moves typed."""
    if fen is None:
        keldra.new()
    else:
        keldra.setfen(fen)
    keldra.play(moves)


def narrow(keldra, fairy, fen, moves, depth, out):
    """Follows the first move whose subtotal differs down to depth 1, printing the path."""
    path = []
    while True:
        fairy.set_position(fen, moves + path)
        set_up_keldra(keldra, fen, moves + path)
        k_total, k_moves = keldra.perft_subtotals(depth)
        f_total, f_moves = fairy.perft(depth)
        out(f"  depth {depth} after [{' '.join(path)}]: keldra {k_total}, fairy-stockfish {f_total}")
        only_k = sorted(set(k_moves) - set(f_moves))
        only_f = sorted(set(f_moves) - set(k_moves))
        differing = [m for m in f_moves if m in k_moves and k_moves[m] != f_moves[m]]
        if only_k or only_f or depth == 1 or not differing:
            break
        path.append(differing[0])
        depth -= 1
    out(f"  root FEN:      {fen or START_FEN}")
    out(f"  moves:         {' '.join(moves + path) or '(none)'}")
    out(f"  FEN there:     keldra {keldra.getfen()}")
    out(f"                 fairy-stockfish {four_fields(fairy.fen())}")
    out(f"  keldra moves ({len(k_moves)}):          {' '.join(sorted(k_moves))}")
    out(f"  fairy-stockfish moves ({len(f_moves)}): {' '.join(sorted(f_moves))}")
    if only_k:
        out(f"  only keldra:          {' '.join(only_k)}")
    if only_f:
        out(f"  only fairy-stockfish: {' '.join(only_f)}")
    if not (only_k or only_f):
        counts = [f"{m} {k_moves[m]}/{f_moves[m]}" for m in differing]
        out(f"  same moves; subtotals keldra/fairy-stockfish differ: {' '.join(counts) or 'none'}")


def check_position(keldra, fairy, pos, by_fen, depth, out, tally):
    """Compares one position; returns (agreed, nodes)."""
    fairy.set_position(pos.fen, pos.moves)
    fen6, checkers = fairy.board()
    fen = four_fields(fen6)
    if by_fen:
        keldra.setfen(fen)
        root, moves = fen, []
    else:
        set_up_keldra(keldra, pos.fen, pos.moves)
        root, moves = pos.fen, pos.moves
    agreed = True
    k_fen = keldra.getfen()
    if k_fen != fen:
        out(f"FEN MISMATCH at {pos.label} ({'setfen' if by_fen else 'moves typed'})")
        out(f"  keldra:          {k_fen}")
        out(f"  fairy-stockfish: {fen}")
        out(f"  moves from {pos.fen or 'start'}: {' '.join(pos.moves) or '(none)'}")
        agreed = False
    k_total = keldra.perft(depth)
    f_total, f_moves = fairy.perft(depth)
    if k_total != f_total:
        out(f"PERFT MISMATCH at {pos.label}: depth {depth}, keldra {k_total}, fairy-stockfish {f_total}")
        narrow(keldra, fairy, root, moves, depth, out)
        agreed = False
    tally["in check"] += bool(checkers)
    tally["double check"] += len(checkers) > 1
    tally["no legal move"] += not f_moves
    tally["en passant square"] += fen.split()[3] != "-"
    board = parse_board(fen)
    tally["castling move"] += any(is_castling(board, m) for m in f_moves)
    tally["promotion move"] += any(len(m) > 4 for m in f_moves)
    return agreed, f_total


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--positions", type=int, default=300, help="random playout positions")
    ap.add_argument("--depth", type=int, default=3)
    ap.add_argument("--max-plies", type=int, default=60, help="longest playout")
    ap.add_argument("--no-table", action="store_true", help="skip the positions of the fixed table")
    ap.add_argument("--keldra", default=KELDRA_BINARY)
    ap.add_argument("--fairy", default=FAIRY_BINARY)
    ap.add_argument("--verbose", action="store_true", help="print every position")
    args = ap.parse_args()

    def out(line):
        print(line, flush=True)

    started = time.monotonic()
    rng = random.Random(args.seed)
    keldra = Keldra(args.keldra)
    fairy = Fairy(args.fairy)
    positions = []
    if not args.no_table:
        positions += [Position(f"table {i + 1}", fen) for i, fen in enumerate(table_fens())]
    tally = collections.Counter()
    checked = nodes = mismatches = 0
    fed_by_fen = fed_by_moves = 0
    try:
        for i in range(args.positions):
            # Playouts stop anywhere up to --max-plies; the pawn races run longer, so that
            # their pawns get far enough to promote.
            style = ("uniform", "tactical", "pawns")[i % 3]
            if style == "pawns":
                plies = rng.randint(args.max_plies // 4, args.max_plies * 3 // 2)
            else:
                plies = rng.randint(0, args.max_plies)
            moves = playout(fairy, rng, plies, style)
            positions.append(Position(f"playout {i + 1} ({style}, {len(moves)} plies)", None, moves))
        for i, pos in enumerate(positions):
            # Table positions go in by FEN only; playouts alternate between FEN and typed moves.
            by_fen = pos.fen is not None or i % 2 == 0
            try:
                agreed, n = check_position(keldra, fairy, pos, by_fen, args.depth, out, tally)
            except EngineError as e:
                out(f"ENGINE FAILURE at {pos.label}: {e}")
                out(f"  moves from {pos.fen or 'start'}: {' '.join(pos.moves) or '(none)'}")
                # Go on with fresh engines, so that one crash does not hide later results.
                keldra.close()
                fairy.close()
                keldra = Keldra(args.keldra)
                fairy = Fairy(args.fairy)
                agreed, n = False, 0
            checked += 1
            nodes += n
            fed_by_fen += by_fen
            fed_by_moves += not by_fen
            mismatches += not agreed
            if args.verbose:
                out(f"{pos.label}: {n} {'ok' if agreed else 'MISMATCH'}")
            elif checked % 50 == 0:
                out(f"... {checked} positions, {mismatches} mismatches")
    finally:
        keldra.close()
        fairy.close()

    elapsed = time.monotonic() - started
    out(f"seed {args.seed}, depth {args.depth}: {checked} positions checked "
        f"({fed_by_fen} by FEN, {fed_by_moves} by typed moves), "
        f"{nodes} nodes compared, {mismatches} mismatches, {elapsed:.1f} s")
    out("positions with: " + ", ".join(f"{k} {tally[k]}" for k in (
        "in check", "double check", "no legal move", "en passant square", "castling move", "promotion move")))
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
