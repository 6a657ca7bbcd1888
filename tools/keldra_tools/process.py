"""The one child-process wrapper: an engine spoken to line by line, its output read up to markers.

A reader thread collects the child's output as it arrives, with the arrival time of every piece,
so a caller can read a line, or everything up to a marker that need not end a line (such as a
prompt), each within a time limit. Every line sent is kept for fault reports.

    child = LineProcess(["/usr/games/fairy-stockfish"], "Fairy-Stockfish")
    child.send("isready")
    child.read_until("readyok\\n", time.monotonic() + 10)
"""

import codecs
import collections
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

READ_SIZE = 1 << 16
QUIT_WAIT = 2.0  # seconds a child may take to exit after "quit" before it is killed
EXIT_WAIT = 5.0  # seconds to wait for the exit status of a child whose output has ended
TAIL_CHARS = 500  # how much of the last output a fault report shows
SENT_SHOWN = 6  # how many of the last lines sent a fault report shows


class EngineFault(RuntimeError):
    """A child crashed, hung, or broke its protocol; `engine` names which one.

    `kind` says what went wrong: "crash" (the process died), "hang" (no answer in time),
    "illegal" (an illegal move) or "protocol" (a reply the protocol does not allow)."""

    def __init__(self, engine, message, kind="protocol"):
        super().__init__(f"{engine}: {message}")
        self.engine = engine
        self.message = message
        self.kind = kind


class EmptyFolder:
    """A fresh empty working folder for a child, made when it starts and removed when it is closed."""

    def __init__(self, prefix):
        self.prefix = prefix


class LineProcess:
    """A child process with line input and buffered output.

    stderr is "merge" (into the output), "split" (kept apart, see stderr_text) or "discard".
    cwd is a folder, an EmptyFolder or None (this process's folder). log, when given, is called
    with every line sent ("NAME < line") and every line read ("NAME > line"). `last_stamp` is
    the monotonic time at which the end of the text read last arrived."""

    def __init__(self, argv, name, cwd=None, stderr="merge", log=None):
        self.name = name
        self.log = log
        self.folder = tempfile.mkdtemp(prefix=cwd.prefix) if isinstance(cwd, EmptyFolder) else None
        if os.sep in argv[0]:
            argv = [os.path.abspath(argv[0]), *argv[1:]]  # a relative path names a file here, not in cwd
        streams = {"merge": subprocess.STDOUT, "split": subprocess.PIPE, "discard": subprocess.DEVNULL}
        self.proc = subprocess.Popen(argv, cwd=self.folder or cwd, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=streams[stderr], bufsize=0,
                                     start_new_session=True)
        self.sent = []
        self.last_stamp = None
        self._buffer = ""
        self._taken = 0  # characters consumed from the start of the output
        self._stamps = collections.deque()  # (output offset where a piece ends, its arrival time)
        self._ended = False
        self._arrived = threading.Condition()
        self._stderr = bytearray()
        self._threads = [threading.Thread(target=self._pump, daemon=True)]
        if stderr == "split":
            self._threads.append(threading.Thread(target=self._pump_stderr, daemon=True))
        for thread in self._threads:
            thread.start()

    def _pump(self):
        """Collects the child's output as it arrives."""
        decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        for chunk in chunks(self.proc.stdout):
            self._arrive(decoder.decode(chunk))
        self._arrive(decoder.decode(b"", final=True), ended=True)

    def _arrive(self, text, ended=False):
        """Adds a piece of output with its arrival time, and wakes a waiting reader."""
        with self._arrived:
            self._buffer += text
            self._stamps.append((self._taken + len(self._buffer), time.monotonic()))
            self._ended = ended
            self._arrived.notify_all()

    def _pump_stderr(self):
        """Collects the child's standard error."""
        for chunk in chunks(self.proc.stderr):
            self._stderr += chunk

    def stderr_text(self, timeout=EXIT_WAIT):
        """Everything the child wrote to standard error (stderr="split" only) once it has ended."""
        if self.proc.poll() is not None and len(self._threads) > 1:
            self._threads[1].join(timeout)
        return "\n".join(self._stderr.decode(errors="replace").splitlines())

    def send(self, line):
        """Writes one line to the child."""
        self.sent.append(line)
        if self.log:
            self.log(f"{self.name} < {line}")
        try:
            self.proc.stdin.write((line + "\n").encode())
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise EngineFault(self.name, f"died (exit {self.proc.poll()}) before reading {line!r}",
                              "crash") from None

    def read_until(self, marker, deadline):
        """The output up to and including marker (a string, or a compiled regular expression,
        for which the match on that text is returned); what follows stays for the next read.
        EngineFault when the output ends or the deadline (monotonic time) passes first."""
        with self._arrived:
            while True:
                end = self._find(marker)
                if end is not None:
                    break
                left = deadline - time.monotonic()
                if self._ended:
                    raise self._exit_fault(marker)
                if left <= 0:
                    raise EngineFault(self.name, f"{describe(marker)} did not come within the time "
                                                 f"limit; {self._context()}", "hang")
                self._arrived.wait(left)
            text, self._buffer = self._buffer[:end], self._buffer[end:]
            self._taken += end
            while self._stamps[0][0] < self._taken:
                self._stamps.popleft()
            self.last_stamp = self._stamps[0][1]
        return text if isinstance(marker, str) else marker.search(text)

    def _find(self, marker):
        """Where the text up to the first marker in the buffer ends, or None."""
        if isinstance(marker, str):
            i = self._buffer.find(marker)
            return None if i < 0 else i + len(marker)
        m = marker.search(self._buffer)
        return None if m is None else m.end()

    def read_line(self, deadline):
        """The next output line, without its line end."""
        line = self.read_until("\n", deadline).rstrip("\r\n")
        if self.log:
            self.log(f"{self.name} > {line}")
        return line

    def lines_until(self, done, deadline):
        """The output lines up to and including the first for which done(line) holds."""
        lines = []
        while True:
            lines.append(self.read_line(deadline))
            if done(lines[-1]):
                return lines

    def _exit_fault(self, marker):
        """The fault of a child whose output ended while marker was awaited."""
        try:
            code = self.proc.wait(timeout=EXIT_WAIT)
            how = (f"was killed by {signal.Signals(-code).name}" if code < 0
                   else f"exited with code {code}")
        except subprocess.TimeoutExpired:
            how = "closed its output"
        return EngineFault(self.name, f"{how} waiting for {describe(marker)}; {self._context()}",
                           "crash")

    def _context(self):
        """The last lines sent and the last output, for a fault report."""
        return f"last lines sent: {self.sent[-SENT_SHOWN:]}; last output: {self._buffer[-TAIL_CHARS:]!r}"

    def interrupt(self):
        """Sends SIGINT, as an interface does before it passes on the opponent's move."""
        if self.log:
            self.log(f"{self.name} < (SIGINT)")
        try:
            os.kill(self.proc.pid, signal.SIGINT)
        except ProcessLookupError:
            pass  # it has died: the next read says so

    def alive(self):
        """Whether the child still runs."""
        return self.proc.poll() is None

    def wait(self, timeout):
        """The exit status, or None when the child is still running after timeout seconds."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def close(self, quit_command="quit"):
        """Asks the child to quit and kills it (only this child) if it does not; frees its folder."""
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write((quit_command + "\n").encode())
                self.proc.stdin.flush()
            except OSError:
                pass
            if self.wait(QUIT_WAIT) is None:
                self.proc.kill()
                self.proc.wait()
        # The readers end with the output; only then may the pipes be closed.
        for thread in self._threads:
            thread.join(EXIT_WAIT)
        for stream in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            if stream is not None:
                try:
                    stream.close()
                except OSError:
                    pass
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None


def chunks(stream):
    """The pieces of a pipe's output as they arrive, up to its end."""
    fd = stream.fileno()
    while True:
        try:
            chunk = os.read(fd, READ_SIZE)
        except OSError:
            return
        if not chunk:
            return
        yield chunk


def describe(marker):
    """A marker as a fault report names it."""
    if marker == "\n":
        return "an answer"
    return repr(marker if isinstance(marker, str) else marker.pattern)


def exit_on_sigterm():
    """SIGTERM (a test runner's time-out, say) raises SystemExit, so that cleanup code runs."""
    def handler(signum, frame):
        """Turns SIGTERM into SystemExit."""
        raise SystemExit(128 + signum)
    signal.signal(signal.SIGTERM, handler)
