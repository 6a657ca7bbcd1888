"""Where the engine's builds and the peer programs are: the one place that knows their paths.

    python3 -m keldra_tools.peers fairymax xboard     prints one path a line (for shell scripts)
"""

import os
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BOOK_DIR = os.path.join(ROOT, "books")
OPENINGS_DIR = os.path.join(ROOT, "openings")
BUILD_DIR = os.path.join(ROOT, "build")
SANITIZER_BUILD_DIR = os.path.join(ROOT, "build-asan")

# Peer program -> (Debian package that brings it, where that package puts it).
PEERS = {
    "fairy-stockfish": ("fairy-stockfish", "/usr/games/fairy-stockfish"),
    "fairymax": ("fairymax", "/usr/games/fairymax"),
    "sjaakii": ("sjaakii", "/usr/games/sjaakii"),
    "xboard": ("xboard", "/usr/games/xboard"),
    "Xvfb": ("xvfb", "/usr/bin/Xvfb"),
}
# cutechess-cli comes from no package: the program named by this variable, else the one on the PATH
# (tools/cutechess_cli.sh, which the make targets call, can also build it from a source archive).
CUTECHESS_VARIABLE = "CUTECHESS_CLI"
CUTECHESS_HINT = ("set CUTECHESS_CLI or put cutechess-cli on the PATH; "
                  "tools/cutechess_cli.sh says how to build it")


def keldra_binary(build_dir=BUILD_DIR):
    """The engine binary of a build folder (build/ by default)."""
    return os.path.join(build_dir, "keldra")


def opening_suite(variant):
    """The opening suite of a variant (gothic or capablanca), an EPD file of balanced positions."""
    return os.path.join(OPENINGS_DIR, f"{variant}.epd")


KELDRA = keldra_binary()
SANITIZED_KELDRA = keldra_binary(SANITIZER_BUILD_DIR)


def peer_path(name):
    """The path of a peer program: found on PATH (for cutechess-cli $CUTECHESS_CLI first), else where its
    package installs it (which may be missing)."""
    if name == "cutechess-cli" and os.environ.get(CUTECHESS_VARIABLE):
        return os.environ[CUTECHESS_VARIABLE]
    found = shutil.which(name)
    if found:
        return found
    if name == "cutechess-cli":
        return name
    return PEERS[name][1]


def have(path):
    """Whether path is a program that can be run."""
    return os.path.isfile(path) and os.access(path, os.X_OK)


def install_hint(names):
    """How to provide the named peers: the apt-get line, and for cutechess-cli where it is looked for."""
    packages = [PEERS[n][0] for n in names if n in PEERS]
    hints = ["apt-get install " + " ".join(packages)] if packages else []
    if "cutechess-cli" in names:
        hints.append(CUTECHESS_HINT)
    return "; ".join(hints)


def main(names):
    """Prints the path of each named peer; exit status 1 when one of them is missing."""
    missing = []
    for name in names:
        path = peer_path(name)
        print(path)
        if not have(path):
            missing.append(name)
    if missing:
        print(f"peers: {', '.join(missing)} missing ({install_hint(missing)})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
