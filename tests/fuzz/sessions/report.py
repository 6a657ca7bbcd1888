"""Saving findings (input, output, books, the cut-down input) and showing them."""

import os
import re
import shutil

from keldra_tools.peers import ROOT, SANITIZED_KELDRA as ENGINE
from .books import write_books
from .reduce import split_lines

OUT_DIR = "/tmp/keldra-fuzz"


def save_finding(finding, seed):
    """Writes a finding's input, output, books, cut-down input and a README under OUT_DIR."""
    s = finding.session
    os.makedirs(OUT_DIR, exist_ok=True)
    slug = re.sub(r"[^\w.-]+", "_", finding.kind)
    path = os.path.join(OUT_DIR, "%s-seed%s-session%d" % (slug, seed, s.index))
    k = 1
    while os.path.exists(path):
        k += 1
        path = os.path.join(OUT_DIR, "%s-seed%s-session%d-%d" % (slug, seed, s.index, k))
    os.makedirs(os.path.join(path, "cwd"))
    write_books(os.path.join(path, "cwd"), s.books)
    with open(os.path.join(path, "input.txt"), "wb") as f:
        f.write(bytes(s.sent))
    with open(os.path.join(path, "stderr.txt"), "wb") as f:
        f.write(s.stderr)
    with open(os.path.join(path, "stdout-tail.txt"), "wb") as f:
        f.write(s.stdout_tail)
    if finding.minimal is not None:
        write_minimal(path, *finding.minimal)
    with open(os.path.join(path, "README.txt"), "w") as f:
        f.write("%s: %s\n%s\n\n" % (finding.kind, finding.signature, finding.note))
        f.write("\n".join(finding.report) + "\n\n")
        f.write("Run again:  cd %s/cwd && %s < ../input.txt\n" % (path, ENGINE))
        if finding.minimal is not None:
            f.write("Cut down:   cd %s/minimal-cwd && %s < ../minimal.txt\n" % (path, ENGINE))
        f.write("or:         %s --replay %s\n" % (os.path.join(ROOT, "tests", "fuzz", "session_fuzz.py"), path))
    finding.path = path


def show(data, limit=30):
    """Input bytes as indented lines, the unprintable ones escaped, at most limit of them."""
    lines = data.decode("latin-1").splitlines(keepends=True)
    out = []
    for l in lines[:limit]:
        body = l[:-1] if l.endswith("\n") else l
        plain = body.isprintable() and body.isascii() and len(body) <= 120
        out.append("      | " + (body if plain else repr(body)[1:-1][:200]))
    if len(lines) > limit:
        out.append("      | ... (%d more lines)" % (len(lines) - limit))
    return "\n".join(out)


def write_minimal(path, data, books):
    """Writes a cut-down input and its books beside the saved finding."""
    folder = os.path.join(path, "minimal-cwd")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    write_books(folder, books)
    with open(os.path.join(path, "minimal.txt"), "wb") as f:
        f.write(data)


def print_summary(seed, done, elapsed, findings, by_signature, version):
    """The closing report: the counts of the run, then each distinct finding with its saved input."""
    print()
    print("keldra fuzz, seed %s: %d sessions (%d console, %d legal-play, %d xboard) in %.0f s, %d findings, "
          "%d distinct" % (seed, done["sessions"], done["console"], done["play"], done["xboard"], elapsed,
                           len(findings), len(by_signature)))
    print("  %d plies asked of the computer or played in long games; %d move listings checked against the oracle"
          % (done["plies"], done["oracle"]))
    print("  engine: %s (%s)" % (os.path.relpath(ENGINE, ROOT), version))
    for n, (sig, group) in enumerate(by_signature.items(), 1):
        f = group[0]
        print()
        print("[%d] %s  (%d session%s)" % (n, sig, len(group), "" if len(group) == 1 else "s"))
        if f.note:
            print("    note: " + f.note)
        for l in f.report[:12]:
            print("    " + l)
        print("    saved: " + ", ".join(g.path for g in group[:3] if g.path))
        if f.minimal is not None:
            data, books = f.minimal
            print("    cut down to %d lines of input:" % len(split_lines(data)))
            print(show(data))
            for name, content in sorted(books.items()):
                print("    with %s in the working folder:" % (name + (" (a directory)" if content is None else "")))
                if content is not None:
                    print(show(content, 10))
