#!/usr/bin/python3
"""Two players meeting through the page: by taps alone on two phones, by the join link that
types the call for the player, a hidden page that answers at once, leaving asked first during
a game, the lost connection said at once; the page served under a sub-path by a reverse proxy
of the test's own; and the service serving the page well (gzip, validators, the favicon).

Usage: joining_test.py SITE DEFAULT_BIN [CHECK...]
       joining_test.py --list
  SITE         the folder `cmake --install` of the web preset gives
  DEFAULT_BIN  the default build's bin folder (veskaron-meet and render_web_references)
  CHECK        only the checks named (every one of CHECKS unless told); --list names them

Each check prints one line; the last line counts them ("N passed, N failed"). Without the
page or Chromium it exits with 77, CTest's skip, unless CI is set. Each entry of CHECKS is a
CTest test of that name (tests/web/browser_checks.cmake).
"""

import gzip
import http.client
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

from browser_test import Checks, Page, chosen_checks, list_checks, page_and_browser_or_skip
from meeting_test import (
    MeetingService,
    PageSide,
    expect_screen,
    play_in_turns,
)
from touch_test import tap_key

class TapSide(PageSide):
    """VESKLINK in a page on a phone, every key a tap on the keypad."""

    def __init__(self, service, width, height, path="index.html"):
        self.page = Page(service, width, height, 3.0, phone=True, path=path)
        self.browser = self.page.browser
        self.taken = 0
        tap_key(self.browser, "2")
        self.browser.wait_for("veskaronTest.state().program === 'VESKLINK'")
        self.page.wait_at_prompt(0)

    def key(self, key):
        self.page.wait_at_prompt(self.taken, timeout_s=90)
        tap_key(self.browser, "Enter" if key == "\r" else key)
        self.taken += 1

    def keys(self, keys):
        self.page.wait_at_prompt(self.taken, timeout_s=90)
        for key in keys:
            tap_key(self.browser, key)
        self.taken += len(keys)

    def leave(self):
        tap_key(self.browser, "N")


def wait_for_battle(page, timeout_s=60):
    """Until the page's screen is the battle's (the graphics screen) and it waits for a key."""
    deadline = time.monotonic() + timeout_s
    while page.screen().size != (320, 200):
        assert time.monotonic() < deadline, "the page never reached the battle screen"
        time.sleep(0.05)


# The number beside the picture, while it shows.
NUMBER_PANEL = ("(p => p && !p.hidden && document.getElementById('vesk-number-digits')"
                ".textContent)(document.getElementById('vesk-number'))")


def check_taps_alone_play_a_two_player_game(context):
    """Two phones, one upright and one on its side, play a whole VESKLINK game through the
    service by taps on their keypads alone: the answerer's number shows beside the picture in
    groups of four, with Copy and Share; both screens at the play-again question equal the
    headless game's."""
    service, references = context["service"], context["references"]
    game = context["games"]["caller"]
    answerer = TapSide(service, 390, 844)
    caller = None
    try:
        caller = TapSide(service, 844, 390)
        number = answerer.receive_call()
        shown = answerer.browser.wait_for(NUMBER_PANEL, what="the number beside the picture")
        assert shown == re.sub(r"(\d{4})(?=\d)", r"\1 ", number), (shown, number)
        for button in ("vesk-copy", "vesk-share"):
            assert answerer.browser.evaluate(
                f"!document.getElementById('{button}').hidden"), button
        caller.make_call(number)
        for side, name in ((caller, "caller"), (answerer, "answerer")):
            side.wait_for_fleet_board()
            side.keys(game[name][:11])
        # The number is no longer shown once the call came.
        assert not answerer.browser.evaluate(NUMBER_PANEL)
        play_in_turns(caller, answerer, game, caller.wait_for_turn, answerer.wait_for_turn)
        expect_screen(caller.end_screen(), references, game["caller_screen"], "the caller's win")
        expect_screen(answerer.end_screen(), references, game["answerer_screen"],
                      "the answerer's defeat")
    finally:
        answerer.close()
        if caller:
            caller.close()


def join_link(service, number, blank=False):
    shown = re.sub(r"(\d{4})(?=\d)", r"\1%20", number) if blank else number
    return f"#call={shown}"


def check_a_link_joins_a_waiting_page(context):
    """A page opened at the join link of a waiting page types the call for the player (the
    line says so) and both reach the battle screen with no key pressed; the link's number may
    carry the blank it is shown with. The Share button copies that link where the browser has
    no share sheet."""
    service = context["service"]
    answerer = PageSide(service)
    caller = None
    try:
        number = answerer.receive_call()
        answerer.browser.click("#vesk-share")
        copied = answerer.browser.wait_for(
            "document.getElementById('vesk-number-note').textContent", what="the Share's word")
        assert copied in ("Link copied", service.url("index.html") + join_link(service, number)), \
            copied
        caller = Page(service, path="index.html" + join_link(service, number, blank=True),
                      at_prompt=False)
        lines = set()
        deadline = time.monotonic() + 60
        while answerer.page.screen().size != (320, 200) or caller.screen().size != (320, 200):
            lines.add(caller.state()["line"])
            assert time.monotonic() < deadline, f"no battle screen; the caller's lines: {lines}"
            time.sleep(0.05)
        grouped = re.sub(r"(\d{4})(?=\d)", r"\1 ", number)
        assert f"calling {grouped} for you, as the link asks; any key takes over" in lines, lines
        assert caller.state()["program"] == "VESKLINK"
        assert caller.browser.evaluate("veskaronTest.state().inCall") is True
    finally:
        answerer.close()
        if caller:
            caller.close()


def check_a_wrong_number_says_why_beside_the_picture(context):
    """A join link with a number nobody waits at: the reason shows large beside the picture
    until the next key; a link that names no number says so at once."""
    service = context["service"]
    page = Page(service, path="index.html#call=0000%200000", at_prompt=False)
    try:
        reason = page.browser.wait_for(
            "(p => !p.hidden && document.getElementById('vesk-reason-text').textContent)"
            "(document.getElementById('vesk-reason'))", timeout_s=60, what="the reason")
        assert reason == "no such number", reason
        box = page.browser.evaluate(
            "(r => [r.width, r.height])(document.getElementById('vesk-reason')"
            ".getBoundingClientRect())")
        assert box[0] > 0 and box[1] > 0, box
        page.browser.press("Escape", code="Escape", key_code=27)
        page.browser.wait_for("document.getElementById('vesk-reason').hidden",
                              what="the reason gone at the next key")
    finally:
        page.close()
    page = Page(service, path="index.html#call=game.example.net")
    try:
        reason = page.browser.wait_for(
            "(p => !p.hidden && document.getElementById('vesk-reason-text').textContent)"
            "(document.getElementById('vesk-reason'))", what="the reason")
        assert reason == "this link names no number to call", reason
        assert page.state()["program"] == "VESKARON" and page.state()["keysTaken"] == 0
    finally:
        page.close()


def check_a_key_of_the_players_takes_over(context):
    """A key of the player's own while the link's keys are typed ends them: no call is made,
    and the line no longer says the page calls."""
    service = context["service"]
    page = Page(service, path="index.html#call=13572468", at_prompt=False)
    try:
        page.browser.wait_for("veskaronTest.state().program === 'VESKLINK'",
                              what="the link's first key")
        # A key that no prompt of the call takes for an answer, nor ends the program with.
        page.browser.type_character("x")
        # Nothing more is typed, so no call is made, whatever prompt the key met: waited out for
        # longer than the rest of the link's keys would take.
        lines = set()
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            lines.add(page.state()["line"])
            time.sleep(0.05)
        dialled = [line for line in lines if line.endswith("...") or line == "no such number"]
        assert not dialled, lines
        assert "as the link asks" not in page.state()["line"], page.state()["line"]
        assert page.browser.evaluate("document.getElementById('vesk-reason').hidden")
    finally:
        page.close()


def hide(browser):
    """Another tab comes to the front of the same browser: the page is hidden."""
    other = browser.call("Target.createTarget", url="about:blank", session=False)["targetId"]
    browser.call("Target.activateTarget", targetId=other, session=False)
    browser.wait_for("document.visibilityState === 'hidden'", what="the page hidden")
    return other


def check_a_hidden_waiting_page_answers_at_once(context):
    """A waiting page out of sight, its own timers as good as stopped (worse than the one wake
    a minute that the browser gives a page hidden for five minutes): a call still reaches its
    battle screen, woken by the socket's news and timed by its worker; its tab's title blinks
    "RING - VESKLINK" and the notification the player allowed says the game has begun; shown
    again, the title is the program's own."""
    service = context["service"]
    answerer = PageSide(service)
    caller = None
    try:
        number = answerer.receive_call()
        browser = answerer.browser
        browser.evaluate(
            "window.notified = [];"
            "window.Notification = function(title, options) {"
            "  notified.push([title, options.body]); this.close = function() {}; };"
            "Notification.permission = 'granted';")
        other = hide(browser)
        # The page's own timers never fire again.
        browser.evaluate("window.setTimeout = function() { return 0; };"
                         "window.setInterval = function() { return 0; };")
        time.sleep(1.0)
        caller = PageSide(service)
        called = time.monotonic()
        caller.make_call(number)
        wait_for_battle(answerer.page, timeout_s=120)
        took = time.monotonic() - called
        print(f"     the hidden page reached the battle screen {took:.2f} s after the call")
        browser.wait_for("document.title === 'RING - VESKLINK'", what="the ringing title")
        assert browser.evaluate("notified") == [["VESKLINK", "The game has begun"]], \
            browser.evaluate("notified")
        browser.call("Target.activateTarget", targetId=answerer_target(browser), session=False)
        browser.call("Target.closeTarget", targetId=other, session=False)
        browser.wait_for("document.visibilityState === 'visible'", what="the page shown")
        browser.wait_for("document.title === 'VESKLINK'", what="the title back")
    finally:
        answerer.close()
        if caller:
            caller.close()


def answerer_target(browser):
    targets = browser.call("Target.getTargets", session=False)["targetInfos"]
    return next(t["targetId"] for t in targets if t["type"] == "page" and
                t["url"].startswith("http"))


def check_leaving_asks_and_a_lost_connection_shows_at_once(context):
    """At the title a reload asks nothing; during a game it asks first. When the other side
    goes while it is this side's turn, the line under the picture says so at once, while the
    screen stays the battle's until the next shot, as the programs do."""
    service = context["service"]
    game = context["games"]["caller"]
    answerer = PageSide(service)
    caller = None
    try:
        caller = PageSide(service)
        # At the title a reload goes ahead at once (the page had a key: it may ask).
        answerer.browser.take_events("Page.javascriptDialogOpening")
        answerer.browser.call("Page.reload")
        answerer.browser.wait_for("window.veskaronTest && veskaronTest.state().program === "
                                  "'VESKARON'", what="the page reloaded")
        assert not answerer.browser.take_events("Page.javascriptDialogOpening")
        answerer.page.wait_at_prompt(0)
        answerer.browser.type_character("2")
        answerer.browser.wait_for("veskaronTest.state().program === 'VESKLINK'")
        answerer.page.wait_at_prompt(0)
        number = answerer.receive_call()
        caller.make_call(number)
        for side, name in ((caller, "caller"), (answerer, "answerer")):
            side.wait_for_fleet_board()
            side.keys(game[name][:11])
        caller.wait_for_turn()
        browser = caller.browser
        browser.take_events("Page.javascriptDialogOpening")
        browser.send("Page.reload")
        asked = browser.wait_for_event("Page.javascriptDialogOpening", timeout_s=20)
        assert asked["params"]["type"] == "beforeunload", asked
        browser.call("Page.handleJavaScriptDialog", accept=False)
        assert caller.page.state()["program"] == "VESKLINK", "the reload went ahead"
        # The other side goes at the caller's turn.
        answerer.close()
        answerer = None
        browser.wait_for("veskaronTest.state().line === 'the connection is lost'",
                         what="the lost connection on the line")
        assert caller.page.screen().size == (320, 200), "the screen did not wait for a shot"
        assert browser.evaluate("veskaronTest.state().inCall") is False
    finally:
        if answerer:
            answerer.close()
        if caller:
            caller.close()


# --- Hosting: under a sub-path, and served well. ---

class SubPathProxy:
    """A small reverse proxy of the test's own on a free loopback port: requests under PREFIX
    go to the service with PREFIX taken off (WebSocket upgrades too, their bytes piped both
    ways); anything else is 404, so a page that opened its socket at the host's root would find
    nothing."""

    def __init__(self, target_port, prefix="/veskaron/"):
        self.target_port = target_port
        self.prefix = prefix
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.requests = []
        self.running = True
        threading.Thread(target=self._accept, daemon=True).start()

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}{self.prefix}{path}"

    def _accept(self):
        while self.running:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(client,), daemon=True).start()

    def _serve(self, client):
        upstream = None
        try:
            head = b""
            while b"\r\n\r\n" not in head:
                chunk = client.recv(4096)
                if not chunk:
                    return
                head += chunk
            request_line, rest = head.split(b"\r\n", 1)
            method, target, version = request_line.decode().split(" ")
            self.requests.append(f"{method} {target}")
            if not target.startswith(self.prefix):
                client.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                               b"Connection: close\r\n\r\n")
                return
            target = "/" + target[len(self.prefix):]
            # One request a connection, so that every request passes here to be rewritten.
            rest = re.sub(rb"(?im)^connection: keep-alive\r\n", b"Connection: close\r\n", rest)
            upstream = socket.create_connection(("127.0.0.1", self.target_port))
            upstream.sendall(f"{method} {target} {version}\r\n".encode() + rest)
            done = threading.Event()

            def pipe(source, sink):
                try:
                    while True:
                        data = source.recv(65536)
                        if not data:
                            break
                        sink.sendall(data)
                except OSError:
                    pass
                finally:
                    for end in (source, sink):
                        try:
                            end.shutdown(socket.SHUT_RDWR)
                        except OSError:
                            pass
                    done.set()

            threading.Thread(target=pipe, args=(upstream, client), daemon=True).start()
            pipe(client, upstream)
            done.wait(30)
        except (OSError, ValueError):
            pass
        finally:
            client.close()
            if upstream:
                upstream.close()

    def close(self):
        self.running = False
        self.listener.close()


class ProxiedPage(PageSide):
    def __init__(self, proxy):
        self.page = Page(proxy, path="")
        self.browser = self.page.browser
        self.taken = 0
        self.browser.type_character("2")
        self.browser.wait_for("veskaronTest.state().program === 'VESKLINK'")
        self.page.wait_at_prompt(0)


def check_under_a_sub_path_through_a_proxy(context):
    """Served under /veskaron/ by a reverse proxy, two pages meet: their WebSockets open at
    the page's own folder, which the proxy leads to the service."""
    service = context["service"]
    proxy = SubPathProxy(service.port)
    answerer = caller = None
    try:
        answerer = ProxiedPage(proxy)
        caller = ProxiedPage(proxy)
        number = answerer.receive_call()
        caller.make_call(number)
        wait_for_battle(answerer.page)
        wait_for_battle(caller.page)
        upgrades = [request for request in proxy.requests if request == "GET /veskaron/"]
        assert len(upgrades) >= 4, proxy.requests  # two pages and two sockets
        assert not [r for r in proxy.requests if not r.startswith("GET /veskaron/")], \
            proxy.requests
        service.wait_for_log(rf"call {number} joined: \S+ \(websocket\) called \S+ \(websocket\)")
    finally:
        for side in (answerer, caller):
            if side:
                side.close()
        proxy.close()


def fetch(port, path, headers=None, method="GET"):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        connection.request(method, path, headers=headers or {})
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read()
    finally:
        connection.close()


def check_the_service_serves_the_page_well(context):
    """The module gzipped to a client that takes gzip, with Content-Encoding and Vary, and the
    same bytes once unpacked; a repeated request with its ETag gets 304; the page is no-cache;
    the favicon is there, and the page's icon link names it."""
    service, site = context["service"], context["site"]
    with open(os.path.join(site, "veskaron.wasm"), "rb") as file:
        module = file.read()
    status, headers, body = fetch(service.port, "/veskaron.wasm", {"Accept-Encoding": "gzip"})
    assert status == 200, status
    assert headers.get("Content-Encoding") == "gzip", headers
    assert headers.get("Vary") == "Accept-Encoding", headers
    assert headers.get("Content-Type") == "application/wasm", headers
    assert gzip.decompress(body) == module, "the gzipped module is not the module"
    assert len(body) < len(module) / 2, (len(body), len(module))
    tag = headers["ETag"]
    status, again, body = fetch(service.port, "/veskaron.wasm",
                                {"Accept-Encoding": "gzip", "If-None-Match": tag})
    assert status == 304 and body == b"" and again.get("ETag") == tag, (status, again)
    status, plain, body = fetch(service.port, "/veskaron.wasm")
    assert status == 200 and body == module and "Content-Encoding" not in plain, plain
    assert plain["ETag"] != tag, "the plain module has the gzipped one's tag"
    status, page_headers, page = fetch(service.port, "/", {"Accept-Encoding": "gzip"})
    assert status == 200 and page_headers.get("Cache-Control") == "no-cache", page_headers
    page = gzip.decompress(page) if page_headers.get("Content-Encoding") == "gzip" else page
    assert b'<link rel="icon" href="favicon.ico"' in page
    status, icon_headers, icon = fetch(service.port, "/favicon.ico")
    with open(os.path.join(site, "favicon.ico"), "rb") as file:
        assert status == 200 and icon == file.read(), status
    assert icon_headers.get("Content-Type") == "image/vnd.microsoft.icon", icon_headers


# One line a check: its name (the CTest test's) and its function.
CHECKS = [
    ("Join.TapsAlonePlayATwoPlayerGame", check_taps_alone_play_a_two_player_game),
    ("Join.ALinkJoinsAWaitingPageWithNoKeyPressed", check_a_link_joins_a_waiting_page),
    ("Join.AWrongNumberSaysWhyBesideThePicture",
     check_a_wrong_number_says_why_beside_the_picture),
    ("Join.AKeyOfThePlayersTakesOver", check_a_key_of_the_players_takes_over),
    ("Join.AHiddenWaitingPageAnswersAtOnce", check_a_hidden_waiting_page_answers_at_once),
    ("Join.LeavingAsksAndALostConnectionShowsAtOnce",
     check_leaving_asks_and_a_lost_connection_shows_at_once),
    ("Hosting.UnderASubPathThroughAProxy", check_under_a_sub_path_through_a_proxy),
    ("Hosting.TheServiceServesThePageWell", check_the_service_serves_the_page_well),
]


def main():
    if sys.argv[1:] == ["--list"]:
        return list_checks(CHECKS)
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    site, default_bin, *names = sys.argv[1:]
    chosen = chosen_checks(CHECKS, names)
    page_and_browser_or_skip(site)
    checks = Checks()
    references = tempfile.mkdtemp(prefix="vesk-joining-references-")
    context = {"site": site, "references": references}
    try:
        subprocess.run([os.path.join(default_bin, "render_web_references"), references],
                       check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(references, "link.json")) as file:
            context["games"] = json.load(file)
        context["service"] = MeetingService(os.path.join(default_bin, "veskaron-meet"), site)
        for name, check in chosen:
            checks.run(name, lambda check=check: check(context))
    finally:
        if "service" in context:
            context["service"].stop()
        shutil.rmtree(references, ignore_errors=True)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
