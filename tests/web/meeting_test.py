#!/usr/bin/python3
"""The page and the meeting service: the page's WebSocket network against a real
veskaron-meet on loopback, which also serves the page (`--web`), as players host it.

Usage: meeting_test.py SITE DEFAULT_BIN WEB_BIN [CHECK...]
       meeting_test.py --list
  SITE         the folder `cmake --install` of the web preset gives
  DEFAULT_BIN  the default build's bin folder (veskaron-meet, VESKLINK and
               render_web_references, whose headless games the pages' end screens must equal)
  WEB_BIN      the web build's bin folder (the socket probe, socket_probe.*)
  CHECK        only the checks named (every one of CHECKS unless told); --list names them

Without the page or Chromium it exits with 77, CTest's skip, unless CI is set. Each entry of
CHECKS is a CTest test of that name (tests/web/browser_checks.cmake).

The whole games are played with the sound off ("S"), which keeps them short.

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
from browser_test import (RESTART_LINE, Checks, Page, chosen_checks, differing_pixels,
                          list_checks, page_and_browser_or_skip)
from PIL import Image

PROBE_FILES = ["socket_probe.html", "socket_probe.js", "socket_probe.wasm"]
ALL_BYTES = list(range(256))


def hold_port():
    """A socket on a port the kernel chose, bound on every address and never listening: while
    it is open no other socket takes the port, and veskaron-meet (which sets SO_REUSEADDR) can
    listen there, and again after a restart, which the page must find at the same origin."""
    try:
        held = socket.socket(socket.AF_INET6)
        held.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
        held.bind(("::", 0))
    except OSError:
        held = socket.socket(socket.AF_INET)
        held.bind(("0.0.0.0", 0))
    # Only after the kernel chose a port that no other socket shares.
    held.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    return held


class MeetingService:
    """veskaron-meet on a loopback port (one the kernel chooses, unless given), serving
    `web_folder`; its log kept."""

    def __init__(self, binary, web_folder, port=0):
        self.process = subprocess.Popen(
            [binary, "--bind", "127.0.0.1", "--port", str(port), "--web", web_folder],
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


# --- Whole games: pages and a desktop program meeting through the service. ---

NUMBER_STATUS = re.compile(r"your number is (\d{6})")
ENTER = {"key": "Enter", "code": "Enter", "text": "\r", "key_code": 13}


class PageSide:
    """VESKLINK in a page served by the service, started from the title's "2"."""

    def __init__(self, service):
        self.page = Page(service)
        self.browser = self.page.browser
        self.taken = 0
        self.browser.type_character("2")
        self.browser.wait_for("veskaronTest.state().program === 'VESKLINK'")
        self.page.wait_at_prompt(0)

    def key(self, key):
        """One key, once the program has read every earlier one and polls for the next."""
        self.page.wait_at_prompt(self.taken, timeout_s=90)
        if key == "\r":
            self.browser.press(**ENTER)
        else:
            self.browser.type_character(key)
        self.taken += 1

    def keys(self, keys):
        """Keys typed at once; the program reads them from its type-ahead buffer."""
        self.page.wait_at_prompt(self.taken, timeout_s=90)
        for key in keys:
            self.browser.type_character(key)
        self.taken += len(keys)

    def receive_call(self):
        """Port 1, "2) RECEIVE THE CALL": the number the tab's title and the line show."""
        self.key("1")
        self.key("2")
        title = self.browser.wait_for(
            "(t => /^VESKLINK - your number is \\d{6}$/.test(t) && t)(document.title)",
            what="the number in the tab's title",
        )
        number = NUMBER_STATUS.search(title).group(1)
        line = self.page.state()["line"]
        assert line == f"your number is {number}", f"the line under the canvas says {line!r}"
        assert not self.browser.evaluate("document.getElementById('vesk-line').hidden")
        return number

    def make_call(self, number):
        """Port 1, "1) MAKE THE CALL", the number and Enter."""
        self.key("1")
        self.key("1")
        for digit in number:
            self.key(digit)
        self.key("\r")

    def wait_for_fleet_board(self):
        """Until the battle screen's placement waits for its first key."""
        self.browser.wait_for(
            f"(s => s.keysTaken === {self.taken} && s.emptyPolls >= 3)(veskaronTest.state())",
            timeout_s=60, what="the fleet board",
        )
        deadline = time.monotonic() + 60
        while self.page.screen().size != (320, 200):
            assert time.monotonic() < deadline, "the page never left the text screen"
            time.sleep(0.05)

    def wait_for_turn(self):
        self.page.wait_at_prompt(self.taken, timeout_s=90)

    def wait_until_read(self):
        """Until the program has read every key typed so far."""
        self.browser.wait_for(f"veskaronTest.state().keysTaken >= {self.taken}", timeout_s=90,
                              what=f"{self.taken} keys read")

    def end_screen(self):
        """The screen at the play-again question, once the program asks it."""
        self.page.wait_at_prompt(self.taken, timeout_s=90)
        return self.page.screen()

    def leave(self):
        """"N" at the question: the program ends, and the line under the canvas says so."""
        self.browser.type_character("N")
        self.browser.wait_for(f"veskaronTest.state().line === {json.dumps(RESTART_LINE)}",
                              what="the program's end")

    def close(self):
        self.page.close()


class DesktopSide:
    """A desktop VESKLINK under its own virtual X server, meeting through the service
    (VESK_MEETING); keys sent with xdotool, its screen read from its own F12 screenshots."""

    def __init__(self, binary_folder, service):
        self.work = tempfile.mkdtemp(prefix="vesk-desktop-side-")
        self.display_file = os.path.join(self.work, "display")
        with open(self.display_file, "w") as display_out, open(os.devnull, "w") as quiet:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(display_out.fileno()), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp"],
                pass_fds=[display_out.fileno()], stdout=quiet, stderr=quiet,
            )
        self.program = None
        self.shots = 0
        try:
            deadline = time.monotonic() + 10
            display = ""
            while not display and time.monotonic() < deadline:
                time.sleep(0.05)
                with open(self.display_file) as file:
                    display = file.read().strip()
            assert display, "the virtual display did not start"
            self.env = dict(os.environ, DISPLAY=f":{display}", SDL_AUDIODRIVER="dummy",
                            VESK_MEETING=f"127.0.0.1:{service.port}")
            program = os.path.abspath(os.path.join(binary_folder, "VESKLINK"))
            with open(os.path.join(self.work, "err"), "w") as err:
                self.program = subprocess.Popen(
                    [program], cwd=self.work, env=self.env, stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=err,
                )
            self.window = self._wait_for_window()
        except Exception:
            self.close()
            raise

    def _xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                              text=True).stdout.strip()

    def _wait_for_window(self):
        """The program's window, once it is shown with its title."""
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            found = self._xdotool("search", "--onlyvisible", "--pid", str(self.program.pid))
            for window in found.split():
                if self._xdotool("getwindowname", window).startswith("VESKLINK"):
                    return window
            time.sleep(0.1)
        raise TimeoutError("no window for the desktop VESKLINK")

    def key(self, key):
        name = {"\r": "Return"}.get(key, key.lower() if len(key) == 1 else key)
        self._xdotool("key", "--window", self.window, name)
        time.sleep(0.05)

    def keys(self, keys):
        for key in keys:
            self.key(key)

    def title(self):
        return self._xdotool("getwindowname", self.window)

    def screen(self):
        """F12, then the screenshot it saved, at the screen's native size."""
        self.shots += 1
        path = os.path.join(self.work, f"VESK{self.shots:04d}.PNG")
        self.key("F12")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if os.path.exists(path) and os.path.getsize(path) > 0:
                time.sleep(0.05)
                return Image.open(path).convert("RGB")
            time.sleep(0.05)
        raise TimeoutError(f"no screenshot {path}")

    def wait_for_screen(self, size, timeout_s=60):
        deadline = time.monotonic() + timeout_s
        while True:
            shot = self.screen()
            if shot.size == size:
                return shot
            assert time.monotonic() < deadline, f"the screen stayed at {shot.size}"
            time.sleep(0.2)

    def close(self):
        if self.program and self.program.poll() is None:
            self.program.terminate()
            try:
                self.program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.program.kill()
                self.program.wait()
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def shots_of(keys):
    """A side's keys after its sound switch and placement, two to a shot."""
    return [keys[index:index + 2] for index in range(11, len(keys), 2)]


def play_in_turns(caller, answerer, game, caller_turn_ready, answerer_turn_ready):
    """Both fleets placed, then the shots in turn, the caller first."""
    shots = {"caller": shots_of(game["caller"]), "answerer": shots_of(game["answerer"])}
    for index in range(max(len(shots["caller"]), len(shots["answerer"]))):
        for side, name, ready in ((caller, "caller", caller_turn_ready),
                                  (answerer, "answerer", answerer_turn_ready)):
            if index < len(shots[name]):
                ready()
                side.keys(shots[name][index])


def expect_screen(actual, references, name, what):
    expected = Image.open(os.path.join(references, name)).convert("RGB")
    problem = differing_pixels(actual, expected)
    assert problem is None, f"{what}: {problem}"


def check_two_pages_play_a_whole_game(context):
    """Two pages meet through the service that serves them: one receives the call and shows
    its number in the tab's title and under the canvas, the other dials it; the caller sinks
    the answerer's fleet, and both screens at the play-again question equal the headless
    game's; "N" ends both programs."""
    service, references = context["service"], context["references"]
    game = context["games"]["caller"]
    answerer = PageSide(service)
    caller = None
    try:
        caller = PageSide(service)
        number = answerer.receive_call()
        caller.make_call(number)
        tones_before = {}
        for side, name in ((caller, "caller"), (answerer, "answerer")):
            side.wait_for_fleet_board()
            tones_before[name] = len(side.browser.evaluate("veskaronTest.tones()"))
            side.keys(game[name][:11])
        play_in_turns(caller, answerer, game, caller.wait_for_turn, answerer.wait_for_turn)
        expect_screen(caller.end_screen(), references, game["caller_screen"], "the caller's win")
        expect_screen(answerer.end_screen(), references, game["answerer_screen"],
                      "the answerer's defeat")
        # With the sound off from the first key on the fleet board, the game asked for no tone
        # (which is what keeps it short).
        for side, name in ((caller, "caller"), (answerer, "answerer")):
            tones = len(side.browser.evaluate("veskaronTest.tones()"))
            assert tones == tones_before[name], (
                f"the {name} asked for {tones - tones_before[name]} tones")
        for side in (caller, answerer):
            side.leave()
        service.wait_for_log(
            rf"call {number} joined: \S+ \(websocket\) called \S+ \(websocket\)")
        service.wait_for_log(rf"call {number} ended")
    finally:
        answerer.close()
        if caller:
            caller.close()


def check_page_plays_a_desktop_program(context):
    """A page receives the call of a desktop VESKLINK that meets through the same service (over
    TCP where the page comes over WebSocket); the page sinks the desktop's fleet, and both
    screens at the play-again question equal the headless game's."""
    service, references = context["service"], context["references"]
    game = context["games"]["answerer"]
    page = PageSide(service)
    desktop = None
    try:
        desktop = DesktopSide(context["default_bin"], service)
        number = page.receive_call()
        # The desktop's port question, then its call menu (the text screen), then the number.
        desktop.wait_for_screen((640, 400))
        desktop.keys("11" + number + "\r")
        page.wait_for_fleet_board()
        desktop.wait_for_screen((320, 200))
        page.keys(game["answerer"][:11])
        desktop.keys(game["caller"][:11])
        # The desktop's keys wait in its type-ahead buffer until its turn comes: it is its
        # turn once the page has fired (or, for its first shot, at once).
        play_in_turns(desktop, page, game, page.wait_until_read, page.wait_for_turn)
        expect_screen(page.end_screen(), references, game["answerer_screen"], "the page's win")
        deadline = time.monotonic() + 60
        while True:
            shot = desktop.screen()
            problem = differing_pixels(
                shot, Image.open(os.path.join(references, game["caller_screen"])).convert("RGB"))
            if problem is None:
                break
            assert time.monotonic() < deadline, f"the desktop's defeat: {problem}"
            time.sleep(0.3)
        page.leave()
        desktop.key("n")
        assert desktop.program.wait(timeout=20) == 0, "the desktop program did not end cleanly"
        service.wait_for_log(rf"call {number} joined: \S+ \(tcp\) called \S+ \(websocket\)")
        service.wait_for_log(rf"call {number} ended")
    finally:
        page.close()
        if desktop:
            desktop.close()


def check_page_dials_only_numbers(context):
    """In the page a dial string that is no number (a host name, an address) finds no carrier
    at once: the page reaches nothing but its own service. Esc goes back to the menu."""
    service = context["service"]
    page = PageSide(service)
    try:
        page.key("1")
        for dial_string in ["game.example.net", "192168001010", "127.0.0.1:" + str(service.port)]:
            page.key("1")
            for key in dial_string:
                page.key(key)
            page.key("\r")
            page.browser.wait_for("document.title === 'VESKLINK - unreachable'",
                                  what=f"the failed call to {dial_string}")
            assert page.page.state()["line"] == "unreachable"
            page.browser.press(key="Escape", code="Escape", key_code=27)
            page.taken += 1
            page.page.wait_at_prompt(page.taken)
        assert page.page.screen().size == (640, 400), "a call went through"
    finally:
        page.close()


def check_page_registers_again_after_the_service_restarts(context):
    """A page waiting for a call loses its registration when the service stops; the title and
    the line say so, and once the service is back the page has a new number."""
    service = context["service"]
    page = PageSide(service)
    try:
        first = page.receive_call()
        service.stop()
        page.browser.wait_for(
            f"(s => !s.title.includes('{first}') && !s.line.includes('{first}'))"
            "(veskaronTest.state())", what="the lost number gone from the title and the line")
        context["service"] = MeetingService(context["meet"], context["folder"], service.port)
        title = page.browser.wait_for(
            "(t => /^VESKLINK - your number is \\d{6}$/.test(t) && t)(document.title)",
            timeout_s=30, what="a new number",
        )
        number = NUMBER_STATUS.search(title).group(1)
        assert page.page.state()["line"] == f"your number is {number}"
        context["service"].wait_for_log(rf"answerer {number} registered .*\(websocket\)")
    finally:
        page.close()


# One line a check: its name (the CTest test's) and its function.
CHECKS = [
    ("Meeting.PageAnswersAProgramThroughTheService", check_probe_answers_a_program),
    ("Meeting.PageCallsAProgramThroughTheService", check_probe_calls_a_program),
    ("Meeting.PageRefusedOrServiceGone", check_probe_refused_and_unreachable),
    ("Meeting.TwoPagesPlayAWholeGame", check_two_pages_play_a_whole_game),
    ("Meeting.PagePlaysADesktopProgram", check_page_plays_a_desktop_program),
    ("Meeting.PageDialsOnlyNumbers", check_page_dials_only_numbers),
    ("Meeting.PageRegistersAgainAfterTheServiceRestarts",
     check_page_registers_again_after_the_service_restarts),
]


def main():
    if sys.argv[1:] == ["--list"]:
        return list_checks(CHECKS)
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    site, default_bin, web_bin, *names = sys.argv[1:]
    chosen = chosen_checks(CHECKS, names)
    page_and_browser_or_skip(site)
    checks = Checks()
    folder = tempfile.mkdtemp(prefix="vesk-meeting-site-")
    references = tempfile.mkdtemp(prefix="vesk-meeting-references-")
    context = {"meet": os.path.join(default_bin, "veskaron-meet"), "folder": folder,
               "default_bin": default_bin, "references": references}
    try:
        subprocess.run([os.path.join(default_bin, "render_web_references"), references],
                       check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(references, "link.json")) as file:
            context["games"] = json.load(file)
        shutil.copytree(site, folder, dirs_exist_ok=True)
        for name in PROBE_FILES:
            shutil.copy(os.path.join(web_bin, name), folder)
        context["held_port"] = hold_port()
        context["service"] = MeetingService(context["meet"], folder,
                                            context["held_port"].getsockname()[1])
        for name, check in chosen:
            checks.run(name, lambda check=check: check(context))
    finally:
        if "service" in context:
            context["service"].stop()
        if "held_port" in context:
            context["held_port"].close()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(references, ignore_errors=True)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
