"""What the benchmarks share: timings taken side by side, and a build's start-up and memory figures.

Machines are shared and noisy, so a figure is the best of several runs, and the programs compared
take turns: each round runs them in the reverse order of the round before, so that a slow spell of
the machine falls on all of them alike.

    best = best_of_alternating({"new": lambda: time_perft(new), "old": lambda: time_perft(old)}, 5)
    figures = start_up_figures({"new": NEW_PATH, "old": OLD_PATH}, 5)
"""

import time

from .console_client import ConsoleClient
from .process import EmptyFolder

MS_PER_SECOND = 1000.0
# The search that fills the tables before "new" is timed on used tables.
FILLING_DEPTH = 5


class Best:
    """The best time of one program's runs, and every result those runs gave."""

    def __init__(self):
        self.seconds = float("inf")
        self.results = []

    def add(self, seconds, result):
        """Counts one run."""
        self.seconds = min(self.seconds, seconds)
        self.results.append(result)

    def result(self):
        """The result all runs agreed on, or None when they differ."""
        return self.results[0] if all(r == self.results[0] for r in self.results) else None


def best_of_alternating(measures, repeat):
    """{name: Best} over `repeat` rounds; measures maps a name to a callable that returns
    (seconds, result), and the order of the names reverses from one round to the next."""
    names = list(measures)
    best = {name: Best() for name in names}
    for round_number in range(repeat):
        for name in names if round_number % 2 == 0 else reversed(names):
            best[name].add(*measures[name]())
    return best


def peak_resident_kb(pid):
    """The peak resident size of a running process in kB (Linux's VmHWM), or None when unknown."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class StartUp:
    """One start of the engine: milliseconds to its first prompt, of "new" on fresh tables and of
    "new" after a search, and its peak resident size right after start-up and at the end."""

    FIELDS = (
        ("first_prompt_ms", "time to the first prompt, ms"),
        ("fresh_new_ms", "\"new\" on fresh tables, ms"),
        ("used_new_ms", "\"new\" after a search, ms"),
        ("start_peak_kb", "peak resident size after start-up, kB"),
        ("end_peak_kb", "peak resident size after a search, kB"),
    )

    def __init__(self, path):
        start = time.perf_counter()
        engine = ConsoleClient(path, cwd=EmptyFolder("keldra-bench-"))
        try:
            self.first_prompt_ms = (time.perf_counter() - start) * MS_PER_SECOND
            self.start_peak_kb = peak_resident_kb(engine.process.proc.pid)
            self.fresh_new_ms = timed_ms(engine.new)
            engine.command(f"sd {FILLING_DEPTH}")
            engine.command("on")
            engine.command("off")
            self.used_new_ms = timed_ms(engine.new)
            self.end_peak_kb = peak_resident_kb(engine.process.proc.pid)
        finally:
            engine.close()


def timed_ms(action):
    """Milliseconds that action() takes."""
    start = time.perf_counter()
    action()
    return (time.perf_counter() - start) * MS_PER_SECOND


def start_up_figures(paths, repeat):
    """{name: {field: best figure}} of the engines in paths ({name: binary}), started `repeat`
    times each in turns: the lowest time and the lowest peak size of each field."""
    runs = {name: [] for name in paths}
    names = list(paths)
    for round_number in range(repeat):
        for name in names if round_number % 2 == 0 else reversed(names):
            runs[name].append(StartUp(paths[name]))
    figures = {}
    for name, starts in runs.items():
        figures[name] = {}
        for field, _ in StartUp.FIELDS:
            values = [getattr(s, field) for s in starts if getattr(s, field) is not None]
            figures[name][field] = min(values) if values else None
    return figures


def print_start_up_figures(figures):
    """Prints the start-up and memory table, one column per engine, with the ratios to the first
    engine's figures when there are two."""
    names = list(figures)
    print("start-up and memory, best of the starts:")
    header = f"{'':40}" + "".join(f" {name:>12}" for name in names)
    if len(names) == 2:
        header += f" {names[1] + '/' + names[0]:>16}"
    print(header)
    for field, label in StartUp.FIELDS:
        values = [figures[name][field] for name in names]
        row = f"{label:40}" + "".join(f" {format_figure(v):>12}" for v in values)
        if len(names) == 2 and values[0] and values[1] is not None:
            row += f" {values[1] / values[0]:>16.2f}"
        print(row)


def format_figure(value):
    """A figure for the table: milliseconds with one decimal, kB whole, '-' when unknown."""
    if value is None:
        return "-"
    return f"{value:.1f}" if isinstance(value, float) else str(value)
