#!/usr/bin/python3
"""The page in a real headless Chromium, against headless runs of the desktop's code.

Usage: browser_test.py SITE REFERENCE_TOOL [CHECK...]
       browser_test.py --list
  SITE            the folder `cmake --install` of the web preset gives (served on loopback)
  REFERENCE_TOOL  build/default/bin/render_web_references, which writes the headless runs'
                  screens and tones
  CHECK           only the checks named (every one of CHECKS unless told); --list names them

Each check prints one line; the last line counts them ("N passed, N failed"). Without the
page or Chromium it exits with 77, CTest's skip, unless CI is set. Each entry of CHECKS is a
CTest test of that name (tests/web/browser_checks.cmake).
"""

import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

from PIL import Image

import devtools

PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
RESTART_LINE = "The program has ended; press a key to start again"


def rgb_image(png_bytes):
    return Image.open(io.BytesIO(png_bytes)).convert("RGB")


def data_url_image(url):
    import base64

    return rgb_image(base64.b64decode(url.split(",", 1)[1]))


def differing_pixels(actual, expected):
    """How many pixels differ, and the first of them; sizes must agree."""
    if actual.size != expected.size:
        return f"size {actual.size} instead of {expected.size}"
    width = actual.size[0]
    first = None
    count = 0
    for index, (a, e) in enumerate(zip(actual.getdata(), expected.getdata())):
        if a != e:
            count += 1
            if first is None:
                first = (index % width, index // width, a, e)
    if count == 0:
        return None
    x, y, a, e = first
    return f"{count} pixels differ, the first at ({x}, {y}): {a} instead of {e}"


def target_rectangle(width, height):
    """The largest 4:3 rectangle in width x height, centred (device pixels)."""
    if width * 3 <= height * 4:
        target = (width, (width * 3 + 2) // 4)
    else:
        target = ((height * 4 + 1) // 3, height)
    return (width - target[0]) // 2, (height - target[1]) // 2, target[0], target[1]


def picture_on_screen(browser, expected, scale):
    """The page's screenshot, where the picture lies in it (the canvas's corner and the 4:3
    target inside it, in device pixels) and the scaled pixels that differ from `expected`
    there, each read at its middle."""
    box = browser.evaluate(
        "(r => [r.left, r.top, r.width, r.height])"
        "(document.getElementById('vesk-screen').getBoundingClientRect())"
    )
    shot = rgb_image(browser.screenshot_png())
    left, top = round(box[0] * scale), round(box[1] * scale)
    x0, y0, target_width, target_height = target_rectangle(
        round(box[2] * scale), round(box[3] * scale)
    )
    wrong = []
    for y in range(200):
        for x in range(320):
            sx = left + x0 + int((x + 0.5) * target_width / 320)
            sy = top + y0 + int((y + 0.5) * target_height / 200)
            seen = shot.getpixel((sx, sy))
            colour = expected.getpixel((x, y))
            if seen != colour or colour not in PALETTE:
                wrong.append((x, y, seen, colour))
    return shot, (left, top, x0, y0, target_width, target_height), wrong


CANVAS_IN_DEVICE_PIXELS = (
    "(c => c.width === Math.round(c.getBoundingClientRect().width * devicePixelRatio)"
    " && c.height === Math.round(c.getBoundingClientRect().height * devicePixelRatio))"
    "(document.getElementById('vesk-screen'))"
)

SKIP = 77


def chosen_checks(table, names):
    """The entries of `table` that `names` name, all of them when it names none."""
    known = dict(table)
    unknown = [name for name in names if name not in known]
    if unknown:
        print(f"no such check: {' '.join(unknown)}; there are: {' '.join(known)}",
              file=sys.stderr)
        sys.exit(2)
    return [(name, known[name]) for name in names] if names else list(table)


def page_and_browser_or_skip(site):
    """Returns when the installed page and Chromium are there; else says what is missing and
    exits with CTest's skip code, or fails where CI is set (a CI machine never passes by
    skipping)."""
    missing = []
    if not os.path.isfile(os.path.join(site, "index.html")):
        missing.append(f"the page in {site} (cmake --build --preset web, then install it)")
    try:
        devtools.find_chromium()
    except RuntimeError:
        missing.append("chromium (tools/install-dependencies --for-tests)")
    if not missing:
        return
    if os.environ.get("CI"):
        print(f"FAILED: missing {'; '.join(missing)} (CI is set)")
        sys.exit(1)
    print(f"SKIPPED: missing {'; '.join(missing)}")
    sys.exit(SKIP)


def list_checks(table):
    for name, _ in table:
        print(name)
    return 0


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def run(self, name, check):
        started = time.monotonic()
        try:
            check()
        except Exception:  # a failing check is reported, the others still run
            self.failed += 1
            print(f"FAIL {name}")
            traceback.print_exc()
            return
        self.passed += 1
        print(f"ok   {name} ({time.monotonic() - started:.1f} s)")


class Page:
    """One browser on the page, with the steps the checks share."""

    def __init__(self, server, width=1000, height=800, scale=1.0, phone=False, path="index.html",
                 at_prompt=True):
        self.browser = devtools.Browser(width, height, scale)
        if phone:
            self.browser.emulate_phone(width, height, scale)
        self.browser.navigate(server.url(path))
        self.browser.wait_for(
            "window.veskaronTest && veskaronTest.state().firstFrameMs !== null",
            what="the first frame",
        )
        if at_prompt:
            self.wait_at_prompt(0)

    def state(self):
        return self.browser.evaluate("veskaronTest.state()")

    def wait_at_prompt(self, keys_taken, timeout_s=60):
        """Until the program has read `keys_taken` keys and polls in vain for the next."""
        return self.browser.wait_for(
            f"(s => s.keysTaken === {keys_taken} && s.emptyPolls >= 3 && s)(veskaronTest.state())",
            timeout_s=timeout_s,
            what=f"a prompt after {keys_taken} keys",
        )

    def screen(self):
        return data_url_image(self.browser.evaluate("veskaronTest.screen()", await_promise=True))

    def close(self):
        self.browser.close()


def check_title_equals_desktop(server, references):
    page = Page(server)
    try:
        expected = Image.open(f"{references}/title.png").convert("RGB")
        page.browser.press("F12", code="F12", key_code=123)
        name, path = page.browser.wait_for_download()
        assert name == "VESK0001.PNG", name
        actual = Image.open(path).convert("RGB")
        assert actual.size == (320, 200), actual.size
        problem = differing_pixels(actual, expected)
        assert problem is None, problem
        page.browser.wait_for("document.title === 'VESKARON - offered VESK0001.PNG'")
        # The numbering goes on within the page.
        page.browser.press("F12", code="F12", key_code=123)
        name, path = page.browser.wait_for_download()
        assert name == "VESK0002.PNG", name
        assert page.state()["keysTaken"] == 0, "F12 reached the program"
    finally:
        page.close()


def check_canvas_shows_palette_colours(server, references):
    expected = Image.open(f"{references}/title.png").convert("RGB")
    page = Page(server)
    try:
        # Wide and tall pages, and HiDPI ones, one after the other: the picture follows the
        # page and fills its width or its height.
        for width, height, scale in [(1000, 800, 1.0), (700, 900, 1.0), (640, 520, 2.0),
                                     (900, 500, 1.5)]:
            page.browser.set_size(width, height, scale)
            page.browser.wait_for(CANVAS_IN_DEVICE_PIXELS,
                                  what=f"the canvas at {width}x{height}@{scale}")
            time.sleep(0.1)
            shot, (left, top, x0, y0, target_width, target_height), wrong = picture_on_screen(
                page.browser, expected, scale)
            assert not wrong, (
                f"{width}x{height}@{scale}: {len(wrong)} scaled pixels wrong, first {wrong[0]}"
            )
            # Black around the picture, where there is room for it.
            if x0 > 1:
                assert shot.getpixel((left + x0 // 2, top + y0 + target_height // 2)) == (0, 0, 0)
            if y0 > 1:
                assert shot.getpixel((left + x0 + target_width // 2, top + y0 // 2)) == (0, 0, 0)
    finally:
        page.close()


def check_solo_game_and_restart(server, references):
    with open(f"{references}/solo.json") as file:
        game = json.load(file)
    with open(f"{references}/title-tones.json") as file:
        title_tones = json.load(file)
    page = Page(server)
    try:
        hours, minutes, seconds = game["time_of_day"]
        page.browser.evaluate(f"veskaronTest.fixTimeOfDay({hours}, {minutes}, {seconds})")
        page.browser.type_character("1")
        page.browser.wait_for("veskaronTest.state().program === 'VESKSOLO'")
        base = page.wait_at_prompt(0)["keysTaken"]
        for index, key in enumerate(game["keys"]):
            page.browser.type_character(key)
            taken = index + 1
            if key == "N":
                break  # the program ends; nothing polls for a key
            page.wait_at_prompt(base + taken)
            if taken in game["moments"]:
                expected = Image.open(f"{references}/solo-{taken}.png").convert("RGB")
                problem = differing_pixels(page.screen(), expected)
                assert problem is None, f"after {taken} keys: {problem}"
        # Every tone asked for, with its duration: the title's, then the game's.
        tones = page.browser.evaluate("veskaronTest.tones()")
        expected_tones = title_tones + game["tones"]
        assert tones == expected_tones, (
            f"{len(tones)} tones instead of {len(expected_tones)}; first difference at "
            f"{next((i for i, (a, b) in enumerate(zip(tones, expected_tones)) if a != b), None)}"
        )
        # The game's tones went through Web Audio, each for its whole duration (the key "1"
        # started the sound; the title's signal drained silently before it).
        state = page.state()
        assert state["sound"] == "running", state["sound"]
        tick_s = 65536 / 1193180
        sounded = sum(duration for _, duration in game["tones"]) * tick_s * state["soundRate"]
        assert sounded <= state["soundSamples"] <= 2 * sounded + 48000, (
            f"{state['soundSamples']} samples handed to Web Audio for {sounded:.0f} of tones"
        )
        # The end: the line under the canvas, then a key brings the title back.
        page.browser.wait_for(f"veskaronTest.state().line === {json.dumps(RESTART_LINE)}")
        assert page.browser.evaluate("document.title") == "VESKSOLO - the program has ended"
        assert page.browser.evaluate("document.getElementById('vesk-line').hidden") is False
        page.browser.type_character("x")
        page.browser.wait_for("veskaronTest.state().program === 'VESKARON'")
        page.wait_at_prompt(page.state()["keysTaken"])
        assert page.state()["line"] == ""
        expected = Image.open(f"{references}/title.png").convert("RGB")
        problem = differing_pixels(page.screen(), expected)
        assert problem is None, f"the title after the restart: {problem}"
    finally:
        page.close()


KEY_CASES = [
    # (what, key, code, text, windows key code, modifiers, key text bytes, page's default kept)
    ("a letter", "a", "KeyA", "a", 65, 0, [97], False),
    ("a shifted letter", "A", "KeyA", "A", 65, 8, [65], False),
    ("an accented letter as code page 437", "\u00e9", "", "\u00e9", 0, 0, [130], False),
    ("a blank, which would scroll", " ", "Space", " ", 32, 0, [32], False),
    ("Backspace", "Backspace", "Backspace", None, 8, 0, [8], False),
    ("Tab, which would move the focus", "Tab", "Tab", None, 9, 0, [9], False),
    ("Shift+Tab", "Tab", "Tab", None, 9, 8, [0, 15], False),
    ("an arrow, which would scroll", "ArrowDown", "ArrowDown", None, 40, 0, [0, 80], False),
    ("Page Down", "PageDown", "PageDown", None, 34, 0, [0, 81], False),
    ("F1, the browser's help", "F1", "F1", None, 112, 0, [0, 59], False),
    ("F5, the browser's reload", "F5", "F5", None, 116, 0, [0, 63], False),
    ("Alt+Q, a menu key", "q", "KeyQ", None, 81, 1, [0, 16], False),
    ("Ctrl+F2", "F2", "F2", None, 113, 2, [0, 95], False),
    ("Ctrl+A, the browser's to keep", "a", "KeyA", None, 65, 2, [1], True),
    # AZERTY's number row gives its digits by place; with Shift, what it types. (Not 1 or 2,
    # which the title takes for its menu.)
    ("AZERTY's 3 key", '"', "Digit3", '"', 51, 0, [51], False),
    ("AZERTY's 7 key, an accent of its own", "\u00e8", "Digit7", "\u00e8", 55, 0, [55], False),
    ("AZERTY's 5 key with Shift", "5", "Digit5", "5", 53, 8, [53], False),
    ("AZERTY's A, where a US keyboard has Q", "a", "KeyQ", "a", 65, 0, [97], False),
]


def check_keys_at_the_title(server, references):
    """Key texts as on the desktop; the browser does nothing with the game's keys."""
    page = Page(server)
    try:
        # The title's signal went by in silence: the browser starts sound only after a key.
        assert page.state()["sound"] == "not started"
        page.browser.evaluate(
            "window.keptDefaults = [];"
            "window.addEventListener('keydown', e => keptDefaults.push(!e.defaultPrevented))"
        )
        wrong = []
        for taken, case in enumerate(KEY_CASES, start=1):
            what, key, code, text, key_code, modifiers, expected, kept = case
            page.browser.press(key, code=code, text=text, key_code=key_code, modifiers=modifiers)
            state = page.wait_at_prompt(taken)
            default_kept = page.browser.evaluate("keptDefaults[keptDefaults.length - 1]")
            if state["lastKey"] != expected or default_kept != kept:
                wrong.append((what, state["lastKey"], default_kept))
        assert not wrong, f"keys not as on the desktop: {wrong}"
        assert page.browser.evaluate("window.scrollY") == 0
        page.browser.wait_for("veskaronTest.state().sound === 'running'", what="the sound")
        # The window's own keys toggle fullscreen and never reach the program.
        taken = page.state()["keysTaken"]
        for what, key, code, key_code, modifiers in [
            ("F11", "F11", "F11", 122, 0),
            ("Alt+Enter", "Enter", "Enter", 13, 1),
        ]:
            page.browser.press(key, code=code, key_code=key_code, modifiers=modifiers)
            page.browser.wait_for(
                "document.fullscreenElement && document.fullscreenElement.id === 'vesk-page'",
                what=f"fullscreen by {what}",
            )
            page.browser.press(key, code=code, key_code=key_code, modifiers=modifiers)
            page.browser.wait_for("document.fullscreenElement === null", what=f"{what} again")
        assert page.state()["keysTaken"] == taken, "a window key reached the program"
    finally:
        page.close()


def check_fullscreen_button_and_click(server, references):
    """The button under the picture toggles fullscreen, and its click starts the sound."""
    page = Page(server)
    try:
        assert page.state()["sound"] == "not started"
        page.browser.click("#vesk-fullscreen")
        page.browser.wait_for(
            "document.fullscreenElement && document.fullscreenElement.id === 'vesk-page'",
            what="fullscreen by the button",
        )
        page.browser.wait_for("veskaronTest.state().sound === 'running'", what="the sound")
        page.browser.click("#vesk-fullscreen")
        page.browser.wait_for("document.fullscreenElement === null", what="the button again")
        assert page.state()["keysTaken"] == 0
    finally:
        page.close()


def check_link_ports(server, references):
    """VESKLINK in the page: COM2 does not exist (error 68, its error screen waits for a key);
    COM1 is the built-in modem, which answers the set-up, and a call it cannot make (the server
    here holds no meeting service) leaves the program waiting until Esc."""
    page = Page(server)
    try:
        page.browser.type_character("2")
        page.browser.wait_for("veskaronTest.state().program === 'VESKLINK'")
        page.wait_at_prompt(0)
        # The text screens, through the font the page embeds, as the desktop draws them.
        expected = Image.open(f"{references}/link-port.png").convert("RGB")
        problem = differing_pixels(page.screen(), expected)
        assert problem is None, f"the port question: {problem}"
        page.browser.type_character("2")
        page.browser.wait_for("document.title === 'VESKLINK - press a key to close'")
        expected = Image.open(f"{references}/link-no-com2.png").convert("RGB")
        problem = differing_pixels(page.screen(), expected)
        assert problem is None, f"the error screen: {problem}"
        # F12 offers the text screen at its 640 x 400, and does not end the wait for a key.
        page.browser.press("F12", code="F12", key_code=123)
        name, path = page.browser.wait_for_download()
        problem = differing_pixels(Image.open(path).convert("RGB"), expected)
        assert name == "VESK0001.PNG" and problem is None, (name, problem)
        # The last words' title wins over the screenshot's notice while they wait for a key.
        assert page.browser.evaluate("document.title") == "VESKLINK - press a key to close"
        assert page.state()["line"] == "" and page.state()["program"] == "VESKLINK"
        page.browser.type_character("x")
        page.browser.wait_for(f"veskaronTest.state().line === {json.dumps(RESTART_LINE)}")
        page.browser.type_character("x")
        page.browser.wait_for("veskaronTest.state().program === 'VESKARON'")
        page.wait_at_prompt(0)

        page.browser.type_character("2")
        page.browser.wait_for("veskaronTest.state().program === 'VESKLINK'")
        page.wait_at_prompt(0)
        keys = ["1", "1", *"123456"]
        for taken, key in enumerate(keys, start=1):
            page.browser.type_character(key)
            page.wait_at_prompt(taken)
        page.browser.press("Enter", code="Enter", text="\r", key_code=13)
        page.wait_at_prompt(len(keys) + 1)
        escape = {"key": "Escape", "code": "Escape", "key_code": 27}
        page.browser.press(**escape)
        page.wait_at_prompt(len(keys) + 2)
        assert page.browser.evaluate("document.title") == "VESKLINK"
        page.browser.press(**escape)
        page.browser.wait_for(f"veskaronTest.state().line === {json.dumps(RESTART_LINE)}")
        assert page.browser.evaluate("document.title") == "VESKLINK - the program has ended"
    finally:
        page.close()


def check_canvas_follows_the_device_pixel_ratio(server, references):
    """The device pixel ratio changing alone (a window moved to another screen): the canvas's
    backing store follows it, and the picture stays sharp at every scaled pixel."""
    expected = Image.open(f"{references}/title.png").convert("RGB")
    page = Page(server, 900, 500, 1.0)
    try:
        for scale in (2.0, 1.25, 3.0):
            page.browser.set_size(900, 500, scale)
            page.browser.wait_for(CANVAS_IN_DEVICE_PIXELS, what=f"the canvas at ratio {scale}")
            width = page.browser.evaluate("document.getElementById('vesk-screen').width")
            assert width == round(900 * scale), (scale, width)
            time.sleep(0.1)
            _, _, wrong = picture_on_screen(page.browser, expected, scale)
            assert not wrong, f"ratio {scale}: {len(wrong)} scaled pixels wrong, first {wrong[0]}"
    finally:
        page.close()


def copy_of_site(site, folder, change):
    """The site copied into `folder`, then `change(folder)` done to it."""
    shutil.copytree(site, folder, dirs_exist_ok=True)
    change(folder)
    return folder


def check_loading_figure_and_failures(server, references):
    """Until the first frame the page says "Loading…" with how much of the module has come;
    then that goes. A module that cannot be fetched or compiled, or a script that is missing,
    leaves the reason where the picture would be, never a black page."""
    page = devtools.Browser(1000, 800)
    try:
        page.call("Network.enable")
        # A slow line, so that the figure is seen on its way (about 2 s for the module).
        page.call("Network.emulateNetworkConditions", offline=False, latency=50,
                  downloadThroughput=300_000, uploadThroughput=300_000)
        page.navigate(server.url("index.html"))
        figure = page.wait_for(
            "(t => /^Loading\u2026 ([1-9]|[1-9][0-9]) %$/.test(t) && t)"
            "(document.getElementById('vesk-loading').textContent)",
            what="a loading figure between 1 and 99 %")
        page.wait_for("window.veskaronTest && veskaronTest.state().firstFrameMs !== null",
                      what="the first frame")
        assert page.evaluate("document.getElementById('vesk-loading').hidden"), figure
    finally:
        page.close()
    with tempfile.TemporaryDirectory(prefix="vesk-broken-site-") as folder:
        cases = [
            ("no module", "missing", lambda f: os.remove(os.path.join(f, "veskaron.wasm")),
             "veskaron.wasm: 404"),
            ("a module that is none", "broken",
             lambda f: open(os.path.join(f, "veskaron.wasm"), "wb").write(b"\0asm not a module"),
             "veskaron.wasm could not be compiled"),
            ("no script", "scriptless", lambda f: os.remove(os.path.join(f, "veskaron.js")),
             "veskaron.js could not be fetched"),
        ]
        for what, name, change, reason in cases:
            copy_of_site(server.folder, os.path.join(folder, name), change)
        broken = devtools.StaticServer(folder)
        for what, name, change, reason in cases:
            page = devtools.Browser(1000, 800)
            try:
                page.navigate(broken.url(f"{name}/index.html"))
                text = page.wait_for(
                    "(e => e.className === 'vesk-failed' && !e.hidden && e.textContent)"
                    "(document.getElementById('vesk-loading'))", what=f"the reason for {what}")
                assert text.startswith("The game could not start: ") and reason in text, text
            finally:
                page.close()
        broken.close()


# One line a check: its name (the CTest test's) and its function.
CHECKS = [
    ("Web.TitleEqualsTheDesktopsAndF12OffersIt", check_title_equals_desktop),
    ("Web.CanvasShowsThePaletteColourOfEveryPixel", check_canvas_shows_palette_colours),
    ("Web.SoloGameScreensAndTonesEqualTheHeadlessRun", check_solo_game_and_restart),
    ("Web.KeysGiveTheDesktopsKeyTexts", check_keys_at_the_title),
    ("Web.FullscreenButtonAndAClickStartingTheSound", check_fullscreen_button_and_click),
    ("Web.LinkHasNoComTwo", check_link_ports),
    ("Web.CanvasFollowsTheDevicePixelRatio", check_canvas_follows_the_device_pixel_ratio),
    ("Web.LoadingShowsItsFigureThenGoesOrSaysWhyItFailed", check_loading_figure_and_failures),
]


def main():
    if sys.argv[1:] == ["--list"]:
        return list_checks(CHECKS)
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    site, tool, *names = sys.argv[1:]
    chosen = chosen_checks(CHECKS, names)
    page_and_browser_or_skip(site)
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="vesk-web-references-") as references:
        subprocess.run([tool, references], check=True, stdout=subprocess.DEVNULL)
        server = devtools.StaticServer(site)
        try:
            for name, check in chosen:
                checks.run(name, lambda check=check: check(server, references))
        finally:
            server.close()
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
