"""One fuzz session: the engine under test fed a random plan, every piece of input offered to the
input model first, the move listings read back and judged by the oracle."""

import random
import re
import shutil
import tempfile
import time

from keldra_tools.fen import START_FEN
from .books import make_books, write_books
from .engine_run import EngineRun
from .input_model import SEARCH_BUDGET_MS, InputModel
from .inputs import line_end, safe_limit
from .oracle import Finding, check_listing, classify
from .steps import Steps


class Session(Steps):
    """One engine run driven by a random plan; keeps every byte sent."""

    def __init__(self, index, seed, args, pool, oracle):
        self.index = index
        self.rng = random.Random("%s:%d" % (seed, index))
        self.args = args
        self.pool = pool
        self.oracle = oracle
        self.sent = bytearray()
        self.model = InputModel()
        self.sentinel = 7770000 + self.rng.randrange(1000) * 10
        self.legal = []  # legal moves of the position at the last listing
        self.mismatches = []
        self.kind = "console"
        self.books = {}
        self.plies_asked = 0
        self.stopped = False
        self.oracle_checks = 0

    def send(self, text, final=False):
        """Sends text if the model accepts it; returns whether it was sent."""
        if self.stopped:
            return False
        data = text.encode("latin-1") if isinstance(text, str) else text
        if not self.model.accepts(data, final):
            return False
        self.sent += data
        if not self.run.write(data):
            self.stopped = True
        return True

    def send_first(self, *choices):
        """Sends the first of choices the model accepts; whether one was sent."""
        for c in choices:
            if self.send(c):
                return True
        return False

    def send_bounded(self, text):
        """Sends text; when the model refuses it as too slow, bounds the search first and tries once more."""
        if not self.send(text):
            self.ensure_small_search()
            self.send(text)

    def settle(self):
        """Completes a command left open (a setfen or perft waiting for its line, say)."""
        if self.model.partial:
            self.send_first(START_FEN + "\n" if self.model.mode == "console" else "\n", "\n")

    def ensure_small_search(self):
        """Sends limit lines until every search the engine may start is small."""
        self.settle()
        for _ in range(4):
            if self.model.search_is_small() or self.stopped:
                return
            self.send_first(self.limit_line(), "sd 1\n", "st 0\n", "\nst 0\n")

    def limit_line(self):
        """A random limit line; a cheap one once half the search budget is spent."""
        cheap = self.model.search_ms > SEARCH_BUDGET_MS // 2
        return safe_limit(self.rng, self.model.mode, self.model.position, cheap) + line_end(self.rng)

    def console_sync(self):
        """Lists the legal moves and the FEN between two sentinels and reads them back."""
        if self.model.position == "crowded" or self.model.mode != "console":
            return
        self.ensure_small_search()
        a, b = self.sentinel, self.sentinel + 1
        self.sentinel += 2
        start = len(self.run.out)
        if not self.send("sd %d\nmoves\ngetfen\nsd %d\n" % (a, b)):
            return
        oracle_ok = self.model.oracle_ok
        self.ensure_small_search()
        ka = self.run.wait_output(b"FIXED DEPTH = %d\n" % a, start)
        if ka is None:
            return
        kb = self.run.wait_output(b"FIXED DEPTH = %d\n" % b, ka)
        if kb is None:
            return
        segment = bytes(self.run.out[ka:kb]).decode("latin-1")
        self.legal, asked, mismatch = check_listing(segment, oracle_ok, self.oracle)
        self.oracle_checks += asked
        if mismatch:
            self.mismatches.append(mismatch)

    def xboard_sync(self):
        """Asks for a hint: a legal move for the side to move, read back before the sentinel."""
        if self.model.mode != "xboard":
            return
        self.ensure_small_search()
        a = self.sentinel
        self.sentinel += 2
        start = len(self.run.out)
        if not self.send("hint\nzz%d\n" % a):
            return
        k = self.run.wait_output(b"Error (unknown command): zz%d" % a, start)
        if k is None:
            return
        segment = bytes(self.run.out[start:k]).decode("latin-1")
        hints = re.findall(r"Hint: ([a-j]\d[a-j]\d[nbracq]?)\n", segment)
        self.legal = hints[-1:]

    def execute(self, exe):
        """Runs the session; returns a list of findings (empty when all went well)."""
        r = self.rng.random()
        self.kind = "xboard" if r < 0.3 else "play" if r < 0.5 else "console"
        self.books = make_books(self.rng, self.pool)
        self.folder = tempfile.mkdtemp(prefix="keldra-fuzz-")
        findings = []
        try:
            write_books(self.folder, self.books)
            self.stopped = False
            self.run = EngineRun(exe, self.folder, time.time() + self.args.timeout)
            try:
                self.run_plan()
            finally:
                rc, out, err = self.run.finish()
            self.stdout_tail = out[-4000:]
            self.stderr = err
            kind, sig, report = classify(rc, out, err, self.run.hang, self.run.flood, self.run.repeating,
                                         self.run.searching)
            if kind:
                findings.append(Finding(kind, sig, report, self))
            for kind in sorted({m[0] for m in self.mismatches}):
                texts = [m[1] for m in self.mismatches if m[0] == kind]
                findings.append(Finding(kind, kind, texts[:5], self))
        finally:
            shutil.rmtree(self.folder, ignore_errors=True)
        return findings
