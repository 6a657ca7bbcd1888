"""Known positions of the fuzzer: legal ones whose move listings the oracle may check, and
opening lines to fall back on when the oracle is missing."""

from keldra_tools.fen import START_FEN

# Legal positions, one king a side, the side not to move not in check: the fuzzer checks the
# engine's move listing against the oracle only in positions reached by play from these.
SANE_FENS = [
    START_FEN,
    "r1q2r2k1/p1p1p3pp/10/5p1p2/2P2P3P/2PC3PK1/P2B1Nc3/1R1Q5R w - -",
    "r4k3r/pppppppppp/10/10/10/10/PPPPPPPPPP/R4K3R w KQkq -",
    "r4k3r/pppppppppp/10/10/10/10/PPPPPPPPPP/R4K3R b KQkq -",
    "5k4/1P6P1/10/10/10/10/1p6p1/5K4 w - -",
    "5k4/1P6P1/10/10/10/10/1p6p1/5K4 b - -",
    "rnbqckabnr/ppp1pppppp/10/10/2Pp6/10/PP1PPPPPPP/RNBQCKABNR b KQkq c3",
    "rnbqckabnr/pppp1ppppp/10/3Pp5/10/10/PPP1PPPPPP/RNBQCKABNR w KQkq e6",
    "10/4k5/10/10/10/10/4K5/10 w - -",
    "r1bqckab1r/pppp1ppppp/2n4n2/4p5/4P5/2N4N2/PPPP1PPPPP/R1BQCKAB1R w KQkq -",
    "5k4/10/10/10/10/10/5q4/5K4 w - -",
    "k9/2Q7/1K8/10/10/10/10/10 b - -",
    "k9/1Q8/1K8/10/10/10/10/10 b - -",
    "r3k4r/pp1a1c1ppp/2n2q2n1/3pp5/3PP5/2N2Q2N1/PP1A1C1PPP/R3K4R w - -",
    "r4k3r/1P8/10/10/10/10/1p8/R4K3R w KQkq -",
    # Pins, en passant along a pinned rank, castling through or out of check: the legality test's edges.
    "10/10/10/K2Pp4r/10/10/10/5k4 w - e6",
    "5k4/10/10/r2pP4K/10/10/10/10 w - d6",
    "4k5/10/10/1K2Pp3q/10/10/10/10 w - f6",
    "5k2r1/10/10/10/10/10/10/R4K3R w KQ -",
    "k4r4/10/10/10/10/10/10/R4K3R w KQ -",
    "r4k3r/10/10/10/10/10/10/5K2R1 b kq -",
    "5k4/10/10/10/1b8/10/3N6/4K5 w - -",
    "5k4/10/10/10/10/10/3c6/5K4 w - -",
    "5k4/10/10/10/10/10/4a5/5K4 w - -",
    "5k4/10/10/10/2a7/10/10/5K3R w K -",
]
SANE_SET = {f.encode() for f in SANE_FENS}
# Opening lines used when the oracle is missing; each move legal in turn.
FALLBACK_LINES = [
    "e2e4 e7e5 i1h3 b8c6".split(),
    "i1j3 e7e6".split(),
    "b1c3 i8h6 d2d4 d7d5".split(),
    "e2e4 e7e5 g1f3 b8c6 h1c6".split(),
    "f2f4 f7f5".split(),
]
