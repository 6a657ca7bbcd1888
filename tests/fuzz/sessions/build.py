"""The sanitizer build the sessions run against: rebuilt when the sources are newer than it, and
the commit its sources stand at."""

import glob
import os
import subprocess
import sys

from keldra_tools.peers import ROOT, SANITIZED_KELDRA as ENGINE, SANITIZER_BUILD_DIR as BUILD_DIR

CMAKE_FLAGS = [
    "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
    "-DKELDRA_SANITIZE=ON",
]


def ensure_build(jobs):
    """Builds the engine with the sanitizers when a source is newer than the binary."""
    sources = glob.glob(os.path.join(ROOT, "src", "**", "*"), recursive=True) + [os.path.join(ROOT, "CMakeLists.txt")]
    newest = max(os.path.getmtime(p) for p in sources)
    if os.path.exists(ENGINE) and os.path.getmtime(ENGINE) >= newest:
        return
    print("building the sanitizer build in %s ..." % BUILD_DIR, flush=True)
    if not os.path.exists(os.path.join(BUILD_DIR, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", BUILD_DIR] + CMAKE_FLAGS, check=True,
                       stdout=subprocess.DEVNULL)
    r = subprocess.run(["cmake", "--build", BUILD_DIR, "--target", "keldra", "-j", str(jobs)],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if r.returncode != 0:
        sys.stdout.write(r.stdout[-3000:])
        sys.exit("fuzz: the sanitizer build failed")


def engine_version():
    """The commit the sources stand at, and whether src/ differs from it."""
    try:
        head = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True,
                              text=True, timeout=10).stdout.strip()
        dirty = subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--", "src", "CMakeLists.txt"],
                               capture_output=True, text=True, timeout=10).stdout.strip()
    except (OSError, subprocess.TimeoutExpired):
        return "unknown sources"
    if not head:
        return "unknown sources"
    return "sources at %s%s" % (head, " with uncommitted changes in src/" if dirty else "")
