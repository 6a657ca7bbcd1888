"""The engine under test: one sanitizer-build process fed a session's bytes without blocking, both
outputs collected, with a time limit and a watch for runaway output."""

import fcntl
import os
import re
import select
import subprocess
import threading
import time

# Distinct exit codes, so that a sanitizer stop can never pass for the engine's own status 1.
SAN_ENV = {
    "ASAN_OPTIONS": "exitcode=86:abort_on_error=0:detect_leaks=1:allocator_may_return_null=0",
    "UBSAN_OPTIONS": "exitcode=87:print_stacktrace=1:halt_on_error=1",
}
OUTPUT_CAP = 32 * 1024 * 1024  # more than this on stdout is runaway output
# So are this many lines in a row made of a dozen distinct ones while the engine reads no input:
# an endless loop. (A long game of moves answered alike, a draw claim after each, reads its input.)
REPEAT_LINES = 3000
REPEAT_DISTINCT = 12


def cpu_ticks(pid):
    """(state letter, user + system ticks) of a live process, or None."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            s = f.read()
    except OSError:
        return None
    fields = s[s.rindex(")") + 2:].split()
    return fields[0], int(fields[11]) + int(fields[12])


class EngineRun:
    """One engine process: input written without blocking, both outputs collected."""

    def __init__(self, exe, cwd, deadline, stdin_path=None):
        env = dict(os.environ)
        env.update(SAN_ENV)
        self.deadline = deadline
        stdin = open(stdin_path, "rb") if stdin_path else subprocess.PIPE
        self.p = subprocess.Popen([exe], cwd=cwd, stdin=stdin, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=env)
        if stdin_path:
            stdin.close()
        else:
            fcntl.fcntl(self.p.stdin.fileno(), fcntl.F_SETFL,
                        fcntl.fcntl(self.p.stdin.fileno(), fcntl.F_GETFL) | os.O_NONBLOCK)
        self.out = bytearray()
        self.err = bytearray()
        self.flood = False
        self.repeating = None  # the line an endless loop prints
        self.searching = False  # and whether it searches each time round
        self.checked_at = 0
        self.consumed_at_repeat = None  # bytes read when the repeated lines were last seen
        self.hang = False
        self.cond = threading.Condition()
        self.readers = [threading.Thread(target=self._read, args=(self.p.stdout, self.out, True), daemon=True),
                        threading.Thread(target=self._read, args=(self.p.stderr, self.err, False), daemon=True)]
        for t in self.readers:
            t.start()

    def _read(self, pipe, buf, is_stdout):
        """Collects one output stream; stops the engine at runaway output."""
        fd = pipe.fileno()
        while True:
            try:
                data = os.read(fd, 65536)
            except OSError:
                data = b""
            if not data:
                break
            with self.cond:
                if is_stdout and len(buf) + len(data) > OUTPUT_CAP:
                    self.flood = True
                    self.kill()
                elif len(buf) < OUTPUT_CAP:
                    buf.extend(data)
                if is_stdout and len(buf) - self.checked_at > 65536:
                    self.checked_at = len(buf)
                    self._check_repeating(buf)
                self.cond.notify_all()
        with self.cond:
            self.cond.notify_all()

    def _check_repeating(self, buf):
        """Stops an engine whose last lines repeat a dozen distinct ones while it reads no input."""
        lines = bytes(buf[-(REPEAT_LINES * 300):]).split(b"\n")[1:-1]
        if len(lines) < REPEAT_LINES:
            return
        last = lines[-REPEAT_LINES:]
        distinct = set(last)
        if len(distinct) > REPEAT_DISTINCT:
            self.consumed_at_repeat = None
            return
        consumed = self.consumed()
        if consumed is not None and consumed != self.consumed_at_repeat:
            self.consumed_at_repeat = consumed  # still reading: the lines may answer its input
            return
        # A move the loop keeps announcing names it best; else its most printed line.
        moves = sorted(l for l in distinct if re.match(rb"(Computer's move|move|Hint): ?", l))
        self.repeating = moves[0] if moves else max(sorted(distinct), key=last.count)
        self.searching = any(l.startswith(b"searching") for l in distinct)
        self.flood = True
        self.kill()

    def consumed(self):
        """Bytes the engine has read so far (its input, its books at the start); None once it is gone."""
        try:
            with open("/proc/%d/io" % self.p.pid) as f:
                return int(f.readline().split()[1])  # "rchar: N"
        except (OSError, ValueError, IndexError):
            return None

    def alive(self):
        """Whether the engine still runs."""
        return self.p.poll() is None

    def kill(self):
        """Kills the engine if it still runs."""
        if self.p.poll() is None:
            try:
                self.p.kill()
            except OSError:
                pass

    def _check_deadline(self):
        """Kills the engine when the session's time is up; whether it did."""
        if time.time() > self.deadline and self.alive():
            self.hang = True
            self.kill()
            return True
        return False

    def write(self, data):
        """Sends data; False when the engine stopped reading (exited, hung or flooding)."""
        fd = self.p.stdin.fileno()
        view = memoryview(data)
        while view:
            if self.flood or not self.alive() or self._check_deadline():
                return False
            _, w, _ = select.select([], [fd], [], 0.05)
            if not w:
                continue
            try:
                n = os.write(fd, view[:65536])
            except BlockingIOError:
                continue
            except (BrokenPipeError, OSError):
                return False
            view = view[n:]
        return True

    def wait_output(self, marker, start):
        """Waits until marker shows in stdout after offset start; None if it never will."""
        idle_since = None
        last = None
        while True:
            with self.cond:
                k = self.out.find(marker, start)
                if k >= 0:
                    return k
                if self.flood or not self.alive():
                    return None
                size = len(self.out)
                self.cond.wait(0.03)
            if self._check_deadline():
                return None
            # An engine asleep with no new output and no CPU time used is waiting for input.
            state = cpu_ticks(self.p.pid)
            now = (state, size)
            if state is not None and state[0] == "S" and now == last:
                if idle_since is None:
                    idle_since = time.time()
                elif time.time() - idle_since > 0.25:
                    return None
            else:
                idle_since = None
            last = now

    def finish(self):
        """Closes the input and waits for the end; returns (exit status, stdout, stderr)."""
        if self.p.stdin:
            try:
                self.p.stdin.close()
            except OSError:
                pass
        while self.alive():
            if self._check_deadline():
                break
            try:
                self.p.wait(timeout=0.05)
            except subprocess.TimeoutExpired:
                pass
        self.p.wait()
        for t in self.readers:
            t.join(timeout=2)
        return self.p.returncode, bytes(self.out), bytes(self.err)
