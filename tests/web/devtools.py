"""A small client of the DevTools protocol for the page's browser tests and benchmarks.

It starts Debian's headless Chromium on a new empty profile, talks to it over the protocol's
WebSocket (python3-websocket), and serves a folder from a loopback HTTP server.
"""

import base64
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

import websocket

# The browser's own traffic stays off: no updates, sync, QUIC or first-run pages.
CHROMIUM_FLAGS = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-extensions",
    "--mute-audio",
]


def find_chromium():
    """VESK_CHROMIUM if set, else chromium on PATH."""
    named = os.environ.get("VESK_CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    raise RuntimeError("chromium not found: install Debian's chromium or set VESK_CHROMIUM")


class StaticServer:
    """Serves `folder` on 127.0.0.1 at a free port, with the types a page needs."""

    def __init__(self, folder):
        self.folder = folder
        handler = functools.partial(_QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".css": "text/css",
        ".html": "text/html",
    }

    def log_message(self, *args):
        pass


class ProtocolError(RuntimeError):
    pass


class Browser:
    """One headless Chromium with one page, driven over the DevTools protocol."""

    def __init__(self, width=1000, height=800, scale=1.0, timeout_s=30.0):
        self.profile = tempfile.mkdtemp(prefix="vesk-chromium-")
        self.downloads = os.path.join(self.profile, "downloads")
        os.mkdir(self.downloads)
        flags = list(CHROMIUM_FLAGS)
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # the sandbox cannot run as root
        flags += [
            f"--user-data-dir={self.profile}",
            "--remote-debugging-port=0",
            "--remote-allow-origins=*",
            f"--window-size={width},{height}",
            "about:blank",
        ]
        self.process = subprocess.Popen(
            [find_chromium(), *flags],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            text=True,
        )
        self.timeout_s = timeout_s
        self.next_id = 0
        self.events = []
        try:
            self.socket = websocket.create_connection(self._browser_url(), timeout=timeout_s)
            self.session = self._attach_page()
            self.call("Page.enable")
            self.call("Runtime.enable")
            self.set_size(width, height, scale)
            self.call(
                "Browser.setDownloadBehavior",
                behavior="allow",
                downloadPath=self.downloads,
                eventsEnabled=True,
                session=False,
            )
        except Exception:
            self.close()
            raise

    def _browser_url(self):
        deadline = time.monotonic() + self.timeout_s
        while time.monotonic() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            found = re.search(r"DevTools listening on (ws://\S+)", line)
            if found:
                # The rest of its chatter is not read; let it go nowhere.
                threading.Thread(target=self._drain_stderr, daemon=True).start()
                return found.group(1)
        raise RuntimeError("chromium did not start its DevTools endpoint")

    def _drain_stderr(self):
        for _ in self.process.stderr:
            pass

    def _attach_page(self):
        targets = self.call("Target.getTargets", session=False)["targetInfos"]
        page = next(target for target in targets if target["type"] == "page")
        return self.call(
            "Target.attachToTarget", targetId=page["targetId"], flatten=True, session=False
        )["sessionId"]

    def call(self, method, session=True, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        self.socket.send(json.dumps(message))
        while True:
            reply = json.loads(self.socket.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise ProtocolError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def send(self, method, **params):
        """A command whose answer is not awaited (one that waits on a dialog, say)."""
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params,
                                     "sessionId": self.session}))

    def wait_for_event(self, method, timeout_s=None):
        """The next event `method` that comes (one already here first), read straight off the
        socket: it works while the page cannot answer, held by a dialog."""
        deadline = time.monotonic() + (timeout_s or self.timeout_s)
        while True:
            found = self.take_events(method)
            if found:
                self.events = found[1:] + self.events
                return found[0]
            if time.monotonic() > deadline:
                raise TimeoutError(f"no {method} came")
            reply = json.loads(self.socket.recv())
            if "method" in reply:
                self.events.append(reply)

    def take_events(self, method):
        found = [event for event in self.events if event["method"] == method]
        self.events = [event for event in self.events if event["method"] != method]
        return found

    def set_size(self, width, height, scale=1.0):
        self.call(
            "Emulation.setDeviceMetricsOverride",
            width=width,
            height=height,
            deviceScaleFactor=scale,
            mobile=False,
        )

    def emulate_phone(self, width, height, scale=3.0):
        """A touch screen of width x height CSS pixels, as a phone's browser has it."""
        self.call(
            "Emulation.setDeviceMetricsOverride",
            width=width,
            height=height,
            deviceScaleFactor=scale,
            mobile=True,
        )
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def tap(self, x, y):
        """A finger's tap at (x, y) in CSS pixels."""
        point = {"x": x, "y": y, "radiusX": 2, "radiusY": 2, "force": 1, "id": 1}
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[point])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def evaluate(self, expression, await_promise=False):
        result = self.call(
            "Runtime.evaluate",
            expression=expression,
            awaitPromise=await_promise,
            returnByValue=True,
        )
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout_s=None, what=None):
        """Polls `expression` until it is truthy; returns its value."""
        deadline = time.monotonic() + (timeout_s or self.timeout_s)
        while time.monotonic() < deadline:
            try:
                value = self.evaluate(expression)
            except ProtocolError:
                value = None
            if value:
                return value
            time.sleep(0.02)
        raise TimeoutError(f"waited in vain for {what or expression}")

    def press(self, key, code=None, text=None, key_code=None, modifiers=0):
        """One key going down and up, as the keyboard sends it (it counts as the user's)."""
        params = {"key": key, "code": code or key, "modifiers": modifiers}
        if key_code is not None:
            params["windowsVirtualKeyCode"] = key_code
        down = dict(params, type="keyDown" if text else "rawKeyDown")
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", **dict(params, type="keyUp"))

    def type_character(self, character):
        """A letter, digit or blank, typed as on a US keyboard."""
        upper = character.upper()
        if character.isalpha():
            code = "Key" + upper
            key_code = ord(upper)
        elif character.isdigit():
            code = "Digit" + character
            key_code = ord(character)
        elif character == " ":
            code, key_code = "Space", 32
        else:
            code, key_code = "", 0
        modifiers = 8 if character.isalpha() and character.isupper() else 0
        self.press(character, code=code, text=character, key_code=key_code, modifiers=modifiers)

    def click(self, selector):
        """A click of the mouse's left button on the middle of the element."""
        x, y = self.evaluate(
            f"(r => [r.left + r.width / 2, r.top + r.height / 2])"
            f"(document.querySelector({json.dumps(selector)}).getBoundingClientRect())"
        )
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      clickCount=1)

    def screenshot_png(self):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        return base64.b64decode(data)

    def wait_for_download(self, timeout_s=None):
        """The next finished download: its suggested name and its path."""
        deadline = time.monotonic() + (timeout_s or self.timeout_s)
        names = {}
        while time.monotonic() < deadline:
            self.evaluate("0")  # lets the events in
            for event in self.take_events("Browser.downloadWillBegin"):
                names[event["params"]["guid"]] = event["params"]["suggestedFilename"]
            for event in self.take_events("Browser.downloadProgress"):
                params = event["params"]
                if params["state"] == "completed":
                    name = names.get(params["guid"])
                    path = os.path.join(self.downloads, name)
                    if name and os.path.exists(path):
                        return name, path
            time.sleep(0.02)
        raise TimeoutError("no download finished")

    def process_ids(self):
        """The browser's process and all its children."""
        found = [self.process.pid]
        for pid in found:
            try:
                with open(f"/proc/{pid}/task/{pid}/children") as children:
                    found.extend(int(child) for child in children.read().split())
            except OSError:
                pass
        return found

    def close(self):
        try:
            if getattr(self, "socket", None):
                self.socket.close()
        except OSError:
            pass
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
