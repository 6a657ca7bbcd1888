"""Keldra's development tools: clients for the engine and its peers, and the pieces the tools share.

Each tool in tools/ is a thin entry module over this package, and the Python tests and test
harnesses under tests/ use it too:

    peers          where the engine build and the peer programs are
    process        the one child-process wrapper (line I/O with time limits, read up to markers)
    pool           a fixed set of engine processes, one per worker thread, mapped over positions
    fen            FEN forms and the well-formedness check
    console_client Keldra's console
    uci_client     UCI engines (Fairy-Stockfish, with its "d" and "go perft" extensions)
    xboard_client  xboard-protocol engines (Keldra's xboard mode, Fairy-Max)
    playouts       random playouts from the start position, weighted by a small board model
    perft_compare  Keldra's perft beside Fairy-Stockfish's, position by position
    bench          timings taken side by side in turns, and a build's start-up and memory figures
    book_tree      opening books grown from Fairy-Stockfish's analysis
    book_check     the checks of an opening book file: format, legality, a summary of what it holds
    openings       the opening suites of matches, balanced by Fairy-Stockfish
    cutechess      matches run by cutechess-cli: command lines, its report, its PGN and the faults in it
    elo            score, Elo difference, error bar, LOS and SPRT of a match result
"""
