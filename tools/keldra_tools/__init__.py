"""Keldra's development tools: clients for the engine and its peers, and the pieces the tools share.

Each tool in tools/ is a thin entry module over this package:

    peers          where the engine build and the peer programs are
    process        the one child-process wrapper (line I/O with time limits, read up to markers)
    fen            FEN forms and the well-formedness check
    console_client Keldra's console
    uci_client     UCI engines (Fairy-Stockfish, with its "d" and "go perft" extensions)
    xboard_client  xboard-protocol engines (Keldra's xboard mode, Fairy-Max)
    game           one game played as a graphical interface plays it, judged by Fairy-Stockfish
    bench          timings taken side by side in turns, and a build's start-up and memory figures
    cutechess      matches run by cutechess-cli: command lines, its report, its PGN and the faults in it
    elo            score, Elo difference, error bar, LOS and SPRT of a match result
    openings       the opening suites of matches, balanced by Fairy-Stockfish
"""
