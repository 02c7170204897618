#!/usr/bin/python3
"""The page and the meeting service: the page's WebSocket network against a real
veskaron-meet on loopback, which also serves the page (`--web`), as players host it.

Usage: meeting_test.py SITE DEFAULT_BIN WEB_BIN
  SITE         the folder `cmake --install` of the web preset gives
  DEFAULT_BIN  the default build's bin folder (veskaron-meet, VESKLINK)
  WEB_BIN      the web build's bin folder (the socket probe, socket_probe.*)

Each check prints one line; the last line counts them ("N passed, N failed").
"""

import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

import devtools
from browser_test import Checks

PROBE_FILES = ["socket_probe.html", "socket_probe.js", "socket_probe.wasm"]
ALL_BYTES = list(range(256))


class MeetingService:
    """veskaron-meet on a free loopback port, serving `web_folder`; its log kept."""

    def __init__(self, binary, web_folder):
        self.process = subprocess.Popen(
            [binary, "--bind", "127.0.0.1", "--port", "0", "--web", web_folder],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            text=True,
        )
        self.lines = []
        self.lock = threading.Lock()
        deadline = time.monotonic() + 10
        self.port = None
        while time.monotonic() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            self.lines.append(line.rstrip("\n"))
            found = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
            if found:
                self.port = int(found.group(1))
                break
        if self.port is None:
            self.stop()
            raise RuntimeError(f"veskaron-meet did not start: {self.lines}")
        threading.Thread(target=self._read_log, daemon=True).start()

    def _read_log(self):
        for line in self.process.stderr:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path}"

    def wait_for_log(self, pattern, timeout_s=10):
        """The first log line matching `pattern` (a regular expression)."""
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            with self.lock:
                for line in self.lines:
                    if re.search(pattern, line):
                        return line
            time.sleep(0.02)
        raise TimeoutError(f"the service never logged {pattern}: {self.lines[-5:]}")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class TcpClient:
    """A program's way in: plain TCP, a request line, then the call's bytes."""

    def __init__(self, port, request):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.socket.sendall(request.encode() + b"\n")
        self.held = b""

    def line(self):
        while b"\n" not in self.held:
            chunk = self.socket.recv(4096)
            if not chunk:
                raise EOFError(f"closed before a line; held {self.held!r}")
            self.held += chunk
        line, self.held = self.held.split(b"\n", 1)
        return line.decode()

    def receive(self, count):
        while len(self.held) < count:
            chunk = self.socket.recv(4096)
            if not chunk:
                break
            self.held += chunk
        taken, self.held = self.held[:count], self.held[count:]
        return taken

    def closed(self):
        """True once the service has closed the connection (and nothing more came)."""
        return not self.held and self.socket.recv(1) == b""

    def close(self):
        self.socket.close()


class Probe:
    """The socket probe's page: the page's WebSocket network, call by call."""

    HELPERS = """
      window.probe = {
        send: bytes => {
          const at = Module._probe_buffer();
          let sent = 0;
          while (sent < bytes.length) {
            const piece = bytes.slice(sent, sent + Module._probe_buffer_size());
            Module.HEAPU8.set(piece, at);
            const taken = Module._probe_send(piece.length);
            if (taken < 0) return -1;
            if (taken === 0) break;
            sent += taken;
          }
          return sent;
        },
        receive: limit => {
          const count = Module._probe_receive(limit);
          const at = Module._probe_buffer();
          return Array.from(Module.HEAPU8.subarray(at, at + count));
        },
      };
      true
    """

    def __init__(self, service):
        self.browser = devtools.Browser(640, 480)
        self.browser.navigate(service.url("socket_probe.html"))
        self.browser.wait_for("typeof Module !== 'undefined' && Module.calledRun === true",
                              what="the probe's module")
        self.browser.evaluate(self.HELPERS)

    def call(self, elsewhere=False):
        """Places a call to the page's origin (or another host); its outcome: 1 connected,
        2 failed."""
        self.browser.evaluate(f"Module._probe_call({1 if elsewhere else 0})")
        return self.browser.wait_for("Module._probe_poll() || 0", what="the call's outcome")

    def send(self, data):
        """Sends every byte, one binary message at a time; the count taken, -1 if broken."""
        deadline = time.monotonic() + 10
        sent = 0
        while sent < len(data):
            taken = self.browser.evaluate(f"probe.send({json.dumps(list(data[sent:]))})")
            if taken < 0:
                return -1
            sent += taken
            if time.monotonic() > deadline:
                raise TimeoutError(f"only {sent} of {len(data)} bytes taken")
        return sent

    def receive(self, count, limit=4096, timeout_s=10):
        """At least `count` bytes (or what came before the end), taken `limit` at a time."""
        deadline = time.monotonic() + timeout_s
        received = []
        while len(received) < count and time.monotonic() < deadline:
            piece = self.browser.evaluate(f"probe.receive({limit})")
            assert len(piece) <= limit, f"{len(piece)} bytes for a limit of {limit}"
            received += piece
            if not piece:
                if self.ended():
                    break
                time.sleep(0.02)
        return bytes(received)

    def line(self):
        data = self.receive(1, limit=1)
        while data and not data.endswith(b"\n"):
            more = self.receive(1, limit=1)
            if not more:
                break
            data += more
        return data.decode()

    def wait_for_end(self):
        self.browser.wait_for("Module._probe_receive(64) === 0 && Module._probe_ended() === 1",
                              what="the connection's end")

    def ended(self):
        return self.browser.evaluate("Module._probe_ended()") == 1

    def hang_up(self):
        self.browser.evaluate("Module._probe_hang_up()")

    def close(self):
        self.browser.close()


def check_probe_answers_a_program(context):
    """The page registers through its WebSocket and a program calls it over TCP: the
    service's lines come as lines, every byte value passes both ways unchanged, in pieces the
    service takes, and the program's hang-up ends the page's connection after its last byte."""
    service = context["service"]
    probe = Probe(service)
    caller = None
    try:
        assert probe.call() == 1, "the WebSocket to the page's own origin did not open"
        assert probe.send(b"ANSWER\n") == 7
        reply = probe.line()
        assert re.fullmatch(r"NUMBER \d{6}\n", reply), repr(reply)
        number = reply.split()[1]
        service.wait_for_log(rf"answerer {number} registered from 127\.0\.0\.1 .*\(websocket\)")
        caller = TcpClient(service.port, f"CALL {number}")
        assert caller.line() == "JOINED"
        assert probe.line() == "JOINED\n"
        # The program's bytes, every value four times, read by the page in small pieces.
        from_program = bytes(ALL_BYTES * 4)
        caller.socket.sendall(from_program)
        received = probe.receive(len(from_program), limit=100)
        assert received == from_program, f"{len(received)} bytes, first wrong at " + str(
            next((i for i, (a, b) in enumerate(zip(received, from_program)) if a != b), None))
        # The page's bytes: more than one message holds, so they go in pieces.
        from_page = bytes(ALL_BYTES * 12)
        assert probe.send(from_page) == len(from_page)
        assert caller.receive(len(from_page)) == from_page
        # A last shot, then the program hangs up.
        caller.socket.sendall(b" 34 \r")
        caller.close()
        caller = None
        assert probe.receive(5) == b" 34 \r"
        probe.wait_for_end()
        assert probe.send(b"M\r") == -1, "a send after the end went through"
        service.wait_for_log(rf"call {number} ended")
    finally:
        if caller:
            caller.close()
        probe.close()


def check_probe_calls_a_program(context):
    """A program registers over TCP and the page calls its number; the page's hang-up ends
    the call for the program."""
    service = context["service"]
    probe = Probe(service)
    answerer = TcpClient(service.port, "ANSWER")
    try:
        number = answerer.line().split()[1]
        assert probe.call() == 1
        assert probe.send(f"CALL {number}\n".encode()) == len(number) + 6
        assert probe.line() == "JOINED\n"
        assert answerer.line() == "JOINED"
        assert probe.send(b"PLAY\r") == 5
        assert answerer.receive(5) == b"PLAY\r"
        answerer.socket.sendall(b"PLAY\r")
        assert probe.receive(5) == b"PLAY\r"
        probe.hang_up()
        answerer.socket.settimeout(10)
        assert answerer.closed(), "the program's connection stayed open"
    finally:
        answerer.close()
        probe.close()


def check_probe_refused_and_unreachable(context):
    """An unknown number: the refusal's line, then the end. A call to another host than the
    page's fails without a word to the service. The service gone: the call fails."""
    service = context["service"]
    probe = Probe(service)
    try:
        assert probe.call(elsewhere=True) == 2, "a call to another host went through"
        assert probe.call() == 1
        assert probe.send(b"CALL 00000000\n") == 14
        assert probe.line() == "REFUSED unknown-number\n"
        probe.wait_for_end()
        # The page stays, its service goes: the next call cannot even open its socket.
        service.stop()
        assert probe.call() == 2, "a call to a service that is gone did not fail"
    finally:
        probe.close()
        context["service"] = MeetingService(context["meet"], context["folder"])


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    site, default_bin, web_bin = sys.argv[1:]
    checks = Checks()
    folder = tempfile.mkdtemp(prefix="vesk-meeting-site-")
    context = {"meet": os.path.join(default_bin, "veskaron-meet"), "folder": folder,
               "default_bin": default_bin}
    try:
        shutil.copytree(site, folder, dirs_exist_ok=True)
        for name in PROBE_FILES:
            shutil.copy(os.path.join(web_bin, name), folder)
        context["service"] = MeetingService(context["meet"], folder)
        for name, check in [
            ("Meeting.PageAnswersAProgramThroughTheService", check_probe_answers_a_program),
            ("Meeting.PageCallsAProgramThroughTheService", check_probe_calls_a_program),
            ("Meeting.PageRefusedOrServiceGone", check_probe_refused_and_unreachable),
        ]:
            checks.run(name, lambda check=check: check(context))
    finally:
        if "service" in context:
            context["service"].stop()
        shutil.rmtree(folder, ignore_errors=True)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
