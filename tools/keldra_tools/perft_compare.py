"""Perft of Keldra's console compared with Fairy-Stockfish's, position by position.

On a disagreement the per-move subtotals lead, one ply at a time, to the first move whose count
differs, down to depth 1, where the two move lists are printed.
"""

import os
import re

from .fen import START_FEN, four_fields
from .peers import ROOT
from .playouts import is_castling, parse_board

TABLE_SOURCE = os.path.join(ROOT, "tests", "perft_test.cpp")


class Position:
    """A position to compare: a FEN (None: the start position) and moves from there."""

    def __init__(self, label, fen=None, moves=()):
        self.label = label
        self.fen = fen          # None: the start position
        self.moves = list(moves)


def table_fens():
    """The FEN strings of the fixed perft table in tests/perft_test.cpp."""
    try:
        with open(TABLE_SOURCE) as f:
            text = f.read()
    except OSError:
        return []
    return re.findall(r'"([^"\s]+/[^"]+ [wb] [KQkq-]+ [a-j0-9-]+)"', text)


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
