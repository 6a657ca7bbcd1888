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
# cutechess-cli comes from no package: /work/shared/cutechess/build.sh builds it into this folder.
CUTECHESS_BUILD_DIR = os.environ.get("CUTECHESS_BUILD_DIR",
                                     os.path.join(os.environ.get("HOME", "/tmp"), ".cache", "cutechess-1.5.1"))
CUTECHESS = os.path.join(CUTECHESS_BUILD_DIR, "build", "cutechess-cli")


def keldra_binary(build_dir=BUILD_DIR):
    """The engine binary of a build folder (build/ by default)."""
    return os.path.join(build_dir, "keldra")


def opening_suite(variant):
    """The opening suite of a variant (gothic or capablanca), an EPD file of balanced positions."""
    return os.path.join(OPENINGS_DIR, f"{variant}.epd")


KELDRA = keldra_binary()
SANITIZED_KELDRA = keldra_binary(SANITIZER_BUILD_DIR)


def peer_path(name):
    """The path of a peer program: found on PATH, else where its package installs it (which may be missing)."""
    found = shutil.which(name)
    if found:
        return found
    if name == "cutechess-cli":
        return CUTECHESS
    return PEERS[name][1]


def have(path):
    """Whether path is a program that can be run."""
    return os.path.isfile(path) and os.access(path, os.X_OK)


def install_hint(names):
    """The command that installs the named peers."""
    packages = [PEERS[n][0] for n in names if n in PEERS]
    return "apt-get install " + " ".join(packages) if packages else "/work/shared/cutechess/build.sh"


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
