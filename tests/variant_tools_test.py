#!/usr/bin/env python3
"""What the variant tools rely on:

- random arrays (keldra_tools.fen.random_array) are drawn as caparandom asks: bishops and the
  queen with the archbishop each on both square colours, the king between its rooks, black the
  mirror of white, castling rights the rooks' files;
- the playouts' board model moves the rook of a castling in every form the peers write it: the
  king's move in embassy and janus, the king taking its own rook in caparandom;
- Keldra's UCI perft client and Fairy-Stockfish agree on a random array and its FEN, set up alone
  and with moves after it (skipped without fairy-stockfish).

    python3 tests/variant_tools_test.py --engine build/keldra
"""

import argparse
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from checks import run_checks  # noqa: E402
from keldra_tools.fen import four_fields, random_array  # noqa: E402
from keldra_tools.peers import KELDRA, have, peer_path  # noqa: E402
from keldra_tools.playouts import after_move, parse_board  # noqa: E402
from keldra_tools.uci_client import FairyStockfish, KeldraUci  # noqa: E402

ARRAYS = 300


def check(condition, message, failures):
    """Records the message when the condition fails."""
    if not condition:
        failures.append(message)


def random_arrays(failures):
    """Each array keeps caparandom's constraints."""
    rng = random.Random(3)
    for _ in range(ARRAYS):
        fen = random_array(rng)
        board, _, rights, _ = fen.split()
        black, white = board.split("/")[0], board.split("/")[-1]
        check(black == white.lower(), f"{fen}: black is no mirror", failures)
        check(white.find("B") % 2 != white.rfind("B") % 2, f"{fen}: bishops on one colour", failures)
        check(white.find("Q") % 2 != white.find("A") % 2, f"{fen}: queen and archbishop on one colour", failures)
        check(white.find("R") < white.find("K") < white.rfind("R"), f"{fen}: king not between the rooks", failures)
        files = "ABCDEFGHIJ"
        check(rights == files[white.rfind("R")] + files[white.find("R")] + (files[white.rfind("R")] +
              files[white.find("R")]).lower(), f"{fen}: castling rights", failures)


def castling_moves(failures):
    """The castling rook lands beside the king, in every form of the move."""
    cases = [
        ("r3k4r/10/10/10/10/10/10/R3K4R w KQkq -", "e1b1", {(1, 1): "K", (2, 1): "R"}),
        ("r3k4r/10/10/10/10/10/10/R3K4R w KQkq -", "e1h1", {(7, 1): "K", (6, 1): "R"}),
        ("r3k4r/10/10/10/10/10/10/R3K4R w KQkq -", "e1i1", {(8, 1): "K", (7, 1): "R"}),
        ("2rk5r/10/10/10/10/10/10/2RK5R w JCjc -", "d1c1", {(2, 1): "K", (3, 1): "R"}),
        ("r1k6r/10/10/10/10/10/10/R1K6R w JAja -", "c1j1", {(8, 1): "K", (7, 1): "R"}),
    ]
    for fen, move, expected in cases:
        after = after_move(parse_board(fen), move)
        rank_one = {sq: p for sq, p in after.items() if sq[1] == 1}
        check(sum(p == "R" for p in rank_one.values()) == 2 and all(after.get(sq) == p for sq, p in expected.items()),
              f"{fen} {move}: {sorted(rank_one.items())}", failures)


def perft_against_the_peer(failures, engine):
    """The UCI perft client's counts and FEN equal Fairy-Stockfish's."""
    if not have(peer_path("fairy-stockfish")):
        print("    skipped: no fairy-stockfish")
        return
    fen = random_array(random.Random(8))
    keldra = KeldraUci(engine, "caparandom")
    fairy = FairyStockfish(variant="caparandom")
    try:
        for moves in ([], ["a2a3", "a7a6"]):
            keldra.setfen(fen)
            keldra.play(moves)
            fairy.set_position(fen, moves)
            check(keldra.getfen() == four_fields(fairy.fen()), f"{fen} {moves}: {keldra.getfen()}", failures)
            k_total, k_moves = keldra.perft_subtotals(3)
            f_total, f_moves = fairy.perft(3)
            check(k_total == f_total and k_moves == f_moves, f"{fen} {moves}: {k_total} against {f_total}", failures)
    finally:
        keldra.close()
        fairy.close()


def main():
    """Runs each group of checks and reports it."""
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=KELDRA)
    args = parser.parse_args()
    groups = [("random_arrays", random_arrays), ("castling_moves", castling_moves),
              ("perft_against_the_peer", lambda failures: perft_against_the_peer(failures, args.engine))]
    return run_checks(groups)


if __name__ == "__main__":
    sys.exit(main())
