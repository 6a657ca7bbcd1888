"""Running a failing input again, and cutting it (and its books) down by delta debugging over lines."""

import os
import shutil
import tempfile
import time

from .books import write_books
from .engine_run import EngineRun
from .input_model import InputModel
from .oracle import classify


def replay(exe, data, books, timeout):
    """Runs data as the engine's whole input; returns (kind, signature, report, rc, out, err)."""
    folder = tempfile.mkdtemp(prefix="keldra-replay-")
    try:
        write_books(folder, books)
        path = os.path.join(folder, ".input")
        with open(path, "wb") as f:
            f.write(data)
        run = EngineRun(exe, folder, time.time() + timeout, stdin_path=path)
        rc, out, err = run.finish()
        kind, sig, report = classify(rc, out, err, run.hang, run.flood, run.repeating, run.searching)
        return kind, sig, report, rc, out, err
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def split_lines(data):
    """The lines of an input, each with its line end."""
    return [l for l in data.splitlines(keepends=True)]


def ddmin(lines, fails, budget_end):
    """Delta debugging over lines: a smaller list on which fails() still holds."""
    n = 2
    while len(lines) >= 2 and time.time() < budget_end:
        chunk = max(1, len(lines) // n)
        parts = [lines[i:i + chunk] for i in range(0, len(lines), chunk)]
        reduced = False
        for k in range(len(parts)):
            if time.time() >= budget_end:
                break
            complement = [l for j, p in enumerate(parts) if j != k for l in p]
            if complement and fails(complement):
                lines = complement
                n = max(n - 1, 2)
                reduced = True
                break
        if not reduced:
            if n >= len(lines):
                break
            n = min(len(lines), n * 2)
    return lines


def cut_down(exe, data, books, signature, kind, args):
    """(note, minimal input and books or None) for an input that failed with signature once.

    Runs differ now and then (the book's random choice, searches bound by time), so the saved
    input is tried up to three times, and each smaller candidate twice, before it counts as clean."""
    timeout = min(args.timeout, 8.0) if kind == "hang" else args.timeout
    confirm = args.timeout * 3 if kind == "hang" else args.timeout
    got = None
    for _ in range(3):
        got = replay(exe, data, books, confirm)
        if got[1] == signature:
            break
    else:
        if kind == "hang" and got[0] is None:
            return "finishes when run again from the saved input: slow rather than stuck", None
        return "not reproduced by running the saved input again (got %s)" % (got[1] or "a clean run"), None
    end = time.time() + args.minimise_seconds
    tries = 1 if kind == "hang" else 2

    def fails_with(data, books):
        # A smaller input that could start a long search proves nothing about the engine.
        """Whether the input and books still fail with the signature (and start no long search)."""
        if not InputModel().accepts(data, final=True):
            return False
        return any(replay(exe, data, books, timeout)[1] == signature for _ in range(tries))

    lines = ddmin(split_lines(data), lambda ls: fails_with(b"".join(ls), books), end)
    data = b"".join(lines)
    # The books matter only when the cut-down input still fails without them; then cut them too.
    books = dict(books)
    if books and fails_with(data, {}):
        books = {}
    for name in list(books):
        if books[name] is None or time.time() >= end:
            continue
        if fails_with(data, {k: v for k, v in books.items() if k != name}):
            del books[name]
            continue
        book_lines = ddmin(split_lines(books[name]),
                           lambda ls: fails_with(data, dict(books, **{name: b"".join(ls)})), end)
        books[name] = b"".join(book_lines)
    return "", (data, books)


def minimise(exe, finding, args):
    """Cuts a finding's input down and notes the outcome on the finding."""
    s = finding.session
    note, minimal = cut_down(exe, bytes(s.sent), s.books, finding.signature, finding.kind, args)
    if minimal is None and note.startswith("finishes"):
        finding.kind = "slow"
    finding.note = note
    finding.minimal = minimal
