#!/usr/bin/env python3
"""Where tools/cutechess_cli.sh takes cutechess-cli from: $CUTECHESS_CLI, then the PATH, then the
build from $CUTECHESS_SOURCE in $CUTECHESS_BUILD_DIR (or the cache folder), and the one line that
says how to provide it when there is none of them.

Each case runs the script in a scratch folder with stand-in programs and a made-up build that is
already in place, so that no case builds anything.

Usage: cutechess_lookup_test.py --script tools/cutechess_cli.sh
"""
import argparse
import os
import subprocess
import sys
import tempfile

ARCHIVE_NAME = "cutechess-9.9.9.tar.gz"
RELEASE = "cutechess-9.9.9"
NOT_FOUND_LINE = "cutechess-cli not found: set CUTECHESS_CLI"
# Programs the script itself runs, linked into the stand-in PATH.
SYSTEM_PROGRAMS = ("bash", "dirname", "basename", "id", "cat", "tail", "dpkg-query", "grep")


def stand_in(path):
    """An executable file that says its own path."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("#!/bin/sh\necho \"$0\"\n")
    os.chmod(path, 0o755)
    return path


def system_path(folder):
    """A PATH folder holding only the programs the script needs."""
    os.makedirs(folder, exist_ok=True)
    for name in SYSTEM_PROGRAMS:
        for where in ("/usr/bin", "/bin"):
            if os.path.exists(os.path.join(where, name)):
                os.symlink(os.path.join(where, name), os.path.join(folder, name))
                break
    return folder


def cases(scratch):
    """(name, environment, expected path or None for the not-found line)."""
    explicit = stand_in(os.path.join(scratch, "explicit", "cutechess-cli"))
    on_path = stand_in(os.path.join(scratch, "on-path", "cutechess-cli"))
    archive = os.path.join(scratch, ARCHIVE_NAME)
    open(archive, "w").close()
    named_build = stand_in(os.path.join(scratch, "named-build", "build", "cutechess-cli"))
    cached = stand_in(os.path.join(scratch, "cache", RELEASE, "build", "cutechess-cli"))
    base = {"PATH": system_path(os.path.join(scratch, "system")), "HOME": os.path.join(scratch, "home"),
            "XDG_CACHE_HOME": os.path.join(scratch, "cache")}
    with_path = {**base, "PATH": os.path.dirname(on_path) + ":" + base["PATH"]}
    return [
        ("CUTECHESS_CLI comes before the PATH", {**with_path, "CUTECHESS_CLI": explicit}, explicit),
        ("the PATH comes before a source archive", {**with_path, "CUTECHESS_SOURCE": archive}, on_path),
        ("a build in CUTECHESS_BUILD_DIR is taken as it is",
         {**base, "CUTECHESS_SOURCE": archive, "CUTECHESS_BUILD_DIR": os.path.dirname(os.path.dirname(named_build))},
         named_build),
        ("the default build folder is named after the archive in the cache folder",
         {**base, "CUTECHESS_SOURCE": archive}, cached),
        ("nothing at all", base, None),
        ("a CUTECHESS_CLI that is no program", {**with_path, "CUTECHESS_CLI": archive}, None),
        ("a CUTECHESS_SOURCE that is no file", {**base, "CUTECHESS_SOURCE": archive + ".missing"}, None),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--script", required=True)
    args = parser.parse_args()
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for name, environment, expected in cases(scratch):
            run = subprocess.run(["bash", os.path.abspath(args.script)], env=environment, capture_output=True,
                                 text=True, timeout=30)
            found = run.stdout.strip().splitlines()[-1:] or [""]
            if expected is not None:
                ok = run.returncode == 0 and found[0] == expected
            else:
                lines = run.stderr.strip().splitlines()
                ok = run.returncode == 1 and len(lines) == 1 and lines[0].startswith(NOT_FOUND_LINE)
            print(f"{'ok  ' if ok else 'FAIL'} {name}: status {run.returncode}, out {run.stdout.strip()!r}, "
                  f"err {run.stderr.strip()!r}")
            failures += not ok
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
