"""The soak's games: each with fresh engines, played through the game loop, every fault counted.

A game's Record keeps what the game loop records and what the soak adds: the faults found (the
loop's, a loss on time, a sanitizer report on standard error, a bad exit after "quit"), the
whole exchange, and both engines' standard error.
"""

import re
import threading
import time

import game_loop as xg
from keldra_tools.process import EngineFault
from keldra_tools.uci_client import FairyStockfish

KELDRA, FAIRY = xg.KELDRA_NAME, "Fairy-Max"
SANITIZER_RE = re.compile(r"(ERROR|WARNING|SUMMARY): \w*Sanitizer|runtime error:|"
                          r"LeakSanitizer|AddressSanitizer|ThreadSanitizer|MemorySanitizer")
QUIT_TIMEOUT = 10.0  # seconds an engine may take to exit after "quit"


class Record(xg.Game):
    """One soak game: the game's record, its faults (engine, kind, message) and its exchange."""

    def __init__(self, number, keldra_white):
        super().__init__(keldra_white, FAIRY)
        self.number = number
        self.faults = []
        self.transcript = []
        self.stderr = {KELDRA: "", FAIRY: ""}
        self.seconds = 0.0

    def fault(self, engine, kind, message):
        """Records a fault of an engine."""
        self.faults.append((engine, kind, message))

    def scored(self):
        """Whether the game counts in the score."""
        return self.result != "*"


def soak_interface(args):
    """Both sides on a clock with the same increment; Keldra refuses the variant and level lines."""
    return xg.Interface(
        keldra_control=("clock", (args.keldra_time, args.increment)),
        opponent_control=("clock", (args.fairy_time, args.increment)),
        ply_cap=args.ply_cap, move_timeout=args.move_timeout, sigint=args.sigint, first_sigint_ply=0,
        keldra_refuses=("variant gothic", xg.level_line(args.keldra_time, args.increment)),
        midgame_refuses=(), opponent_setup=("easy", "nopost"))


class Soak:
    """Plays soak games on any number of threads, one judge a thread, every engine in play known."""

    def __init__(self, args):
        self.args = args
        self.interface = soak_interface(args)
        self.judges = threading.local()
        self.live = {}  # game number -> engines in play, for cleanup on interrupt
        self.live_lock = threading.Lock()

    def judge(self):
        """The calling thread's judge, started at its first game."""
        if getattr(self.judges, "judge", None) is None:
            self.judges.judge = FairyStockfish()
            with self.live_lock:
                self.live[("judge", threading.get_ident())] = [self.judges.judge]
        return self.judges.judge

    def drop_judge(self):
        """Ends the calling thread's judge (a new one starts at the next game)."""
        judge = getattr(self.judges, "judge", None)
        if judge is not None:
            judge.close()
            self.judges.judge = None

    def close_all(self):
        """Ends every engine in play, on an interrupt."""
        with self.live_lock:
            engines = [e for group in self.live.values() for e in group]
            self.live.clear()
        for engine in engines:
            try:
                engine.close()
            except Exception:
                pass

    def play(self, number, keldra_white):
        """Plays one game with fresh engines; returns its Record."""
        args = self.args
        rec = Record(number, keldra_white)
        start = time.monotonic()

        def log(text):
            """Keeps a line of the exchange, and prints it with --verbose."""
            rec.transcript.append(f"{time.monotonic() - start:9.3f} {text}")
            if args.verbose:
                print(f"[{number}] {text}", flush=True)

        engines = {}
        try:
            engines[KELDRA] = xg.start_keldra(args.engine, book_dir=args.books, log=log, stderr="split")
            with self.live_lock:
                self.live[number] = list(engines.values())
            engines[FAIRY] = xg.start_fairy_max(log=log, stderr="split")
            with self.live_lock:
                self.live[number] = list(engines.values())
            xg.play_game(rec, engines[KELDRA], engines[FAIRY], self.judge(), self.interface)
            if rec.time_loss:
                rec.fault(rec.time_loss[0], "time", rec.time_loss[1])
            self.quit_both(rec, engines)
        except EngineFault as fault:
            if fault.engine == "Fairy-Stockfish":
                rec.notes.append(f"the judge failed: {fault.message}")
                self.drop_judge()
            else:
                rec.fault(fault.engine, fault.kind, fault.message)
        finally:
            with self.live_lock:
                self.live.pop(number, None)
            for name, engine in engines.items():
                engine.close()
                self.check_stderr(rec, name, engine.process)
        if any(kind != "time" for _, kind, _ in rec.faults):
            rec.result, rec.reason = "*", rec.reason or "aborted by a fault"
        rec.seconds = time.monotonic() - start
        return rec

    def check_stderr(self, rec, name, process):
        """Keeps an engine's standard error; a sanitizer report there is a crash."""
        text = process.stderr_text()
        rec.stderr[name] = text
        if not text:
            return
        if SANITIZER_RE.search(text):
            first = next(l for l in text.splitlines() if SANITIZER_RE.search(l))
            rec.fault(name, "crash", f"sanitizer report on stderr: {first.strip()[:160]}")
        else:
            rec.notes.append(f"{name} wrote to stderr: {text.splitlines()[0][:120]!r}")

    def quit_both(self, rec, engines):
        """Sends "quit" to both engines: each must exit with status 0 within QUIT_TIMEOUT."""
        for name, engine in engines.items():
            try:
                engine.send("quit")
            except EngineFault as fault:
                rec.fault(name, "crash", fault.message)
                continue
            code = engine.process.wait(QUIT_TIMEOUT)
            if code is None:
                rec.fault(name, "hang", f"still running {QUIT_TIMEOUT:g} s after 'quit'")
            elif code != 0:
                rec.fault(name, "crash", f"exit status {code} after 'quit'")
