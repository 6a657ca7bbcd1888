"""Engines spoken to over the xboard protocol, as a graphical interface speaks to them.

The client starts the engine with "xboard" and "protover 2": an engine of protocol 2 answers with
its features (Fairy-Max), one of protocol 1 refuses the command (Keldra). Lines the engine should
refuse are announced with expect_unknown(); their "Error (unknown command): WORD" replies are
waited for in order, which is how an engine without "ping" is brought in step. A checked engine
(the one under test) is held to the protocol: an error reply nobody expected, or a move while none
was asked for, is a fault. A sparring partner is taken as it is.

    keldra = XboardClient(KELDRA, "Keldra", cwd=EmptyFolder("keldra-xboard-"), checked=True)
    keldra.send("new")
    keldra.expect_unknown("variant gothic")
    keldra.sync(10)
"""

import re
import time

from .process import EngineFault, LineProcess

RESULT_RE = re.compile(r"^(1-0|0-1|1/2-1/2)\s*\{[^}]*\}")
UNKNOWN_RE = re.compile(r"^Error \(unknown command\): (\S+)$")
FEATURE_RE = re.compile(r'(\w+)=("[^"]*"|\S+)')
START_TIMEOUT = 10.0
SENT_SHOWN = 6


class Claim:
    """A result line or resignation with which an engine ends the game itself."""

    def __init__(self, line):
        self.line = line


class Pong:
    """The answer to "ping N"."""

    def __init__(self, number):
        self.number = number


class XboardClient:
    """An engine in xboard mode; `claims` keeps the result lines it printed, in order."""

    def __init__(self, path, name, cwd=None, checked=False, log=None, stderr="merge"):
        self.name = name
        self.checked = checked
        self.process = LineProcess([path], name, cwd=cwd, stderr=stderr, log=log)
        self.owed_errors = []  # words of refused commands whose error reply is still due
        self.claims = []
        self.features = {}
        self.pings = 0
        try:
            self.send("xboard")
            self.expect_unknown("protover 2")
            deadline = time.monotonic() + START_TIMEOUT
            while "protover" in self.owed_errors and self.features.get("done") != "1":
                self._take(self.process.read_line(deadline))
            if "protover" in self.owed_errors:
                self.owed_errors.remove("protover")  # it announced its features instead
        except EngineFault:
            self.close()  # no process is left behind by a failed start
            raise

    def send(self, line):
        """Sends one line."""
        self.process.send(line)

    def expect_unknown(self, line):
        """Sends a line the engine must refuse with an error reply."""
        self.send(line)
        self.owed_errors.append(line.split()[0])

    def _fault(self, message, kind="protocol"):
        """A fault with the last lines sent."""
        return EngineFault(self.name, f"{message}; last lines sent: {self.process.sent[-SENT_SHOWN:]}",
                           kind)

    def _take(self, line):
        """Bookkeeping for one output line: returns the move, a Claim, a Pong or None."""
        if line.startswith("move "):
            return line[5:].strip()
        if line.startswith("Error"):
            m = UNKNOWN_RE.match(line)
            if m and self.owed_errors and m.group(1) == self.owed_errors[0]:
                self.owed_errors.pop(0)
            elif self.checked:
                raise self._fault(f"unexpected reply {line!r}")
            return None
        if line.startswith("Illegal move"):
            raise self._fault(f"refused a move the judge takes as legal: {line!r}")
        if RESULT_RE.match(line) or line.startswith("resign"):
            self.claims.append(line)
            return Claim(line)
        if line.startswith("feature "):
            self.features.update((k, v.strip('"')) for k, v in FEATURE_RE.findall(line[8:]))
        elif line.startswith("pong ") and line[5:].strip().isdigit():
            return Pong(int(line[5:]))
        return None

    def read_move(self, timeout):
        """The move the engine plays, or a Claim when it ends the game itself."""
        deadline = time.monotonic() + timeout
        while True:
            reply = self._take(self.process.read_line(deadline))
            if isinstance(reply, Claim):
                return reply
            if isinstance(reply, str):
                if self.checked and self.owed_errors:
                    raise self._fault(f"no error reply to {self.owed_errors} before 'move {reply}'")
                return reply

    def sync(self, timeout):
        """Reads up to the answer to a ping, or with no ping until every error reply owed has
        come. A checked engine may send no move meanwhile; a partner's moves are dropped."""
        deadline = time.monotonic() + timeout
        awaited = None  # the number of the ping sent, until its answer comes
        if self.features.get("ping") == "1":
            self.pings += 1
            awaited = self.pings
            self.send(f"ping {self.pings}")
        while self.owed_errors or awaited is not None:
            try:
                reply = self._take(self.process.read_line(deadline))
            except EngineFault as fault:
                if not self.owed_errors:
                    raise
                raise EngineFault(self.name, f"{fault.message} (still owed an error reply to: "
                                             f"{', '.join(self.owed_errors)})", fault.kind) from None
            if isinstance(reply, Pong) and reply.number == awaited:
                awaited = None
                if self.checked and self.owed_errors:
                    raise self._fault(f"no error reply to {self.owed_errors} before 'pong {reply.number}'")
            elif self.checked and isinstance(reply, str):
                raise self._fault(f"sent 'move {reply}' when no move was asked for")

    def close(self):
        """Quits the engine."""
        self.process.close()
