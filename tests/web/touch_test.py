#!/usr/bin/python3
"""The page on a touch screen, as a phone held upright (390 x 844 CSS pixels at 3 device
pixels each) and on its side (844 x 390): the keypad beside or under the picture, the picture
taking the room it leaves at 4:3, a whole VESKSOLO game played by taps alone against the
headless run, a phone's own keyboard through the hidden text field; and the Keys button on a
computer.

Usage: touch_test.py SITE REFERENCE_TOOL [CHECK...]
       touch_test.py --list
  SITE            the folder `cmake --install` of the web preset gives (served on loopback)
  REFERENCE_TOOL  build/default/bin/render_web_references
  CHECK           only the checks named (every one of CHECKS unless told); --list names them

Each check prints one line; the last line counts them ("N passed, N failed"). Without the
page or Chromium it exits with 77, CTest's skip, unless CI is set. Each entry of CHECKS is a
CTest test of that name (tests/web/browser_checks.cmake).
"""

import json
import subprocess
import sys
import tempfile

from PIL import Image

import devtools
from browser_test import (
    RESTART_LINE,
    Checks,
    Page,
    chosen_checks,
    differing_pixels,
    list_checks,
    page_and_browser_or_skip,
    picture_on_screen,
)

PHONES = [("upright", 390, 844), ("on its side", 844, 390)]
# Every key text the keypad has; the letters past J on a second panel.
KEYPAD_KEYS = [*"0123456789", *"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "Enter", "Escape", "Backspace"]
KEYPAD_FIRST_PANEL = [*"0123456789", *"ABCDEFGHIJ", "Y", "N", "S", "Enter", "Escape",
                      "Backspace"]

# The middle of the keypad's button for `key` that shows, or null.
SHOWN_BUTTON = """
(key => {
  const button = [...document.querySelectorAll('#vesk-keypad button[data-key]')].find(
      b => b.getAttribute('data-key') === key && b.getClientRects().length > 0);
  if (!button) return null;
  const r = button.getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 2];
})(%s)
"""


def rectangle_of(browser, selector):
    return browser.evaluate(
        f"(r => r && [r.left, r.top, r.width, r.height])"
        f"(document.querySelector({json.dumps(selector)})?.getBoundingClientRect())"
    )


def tap_key(browser, key):
    """A tap on the keypad's button for `key`, turning to the other letters' panel first when
    it is there."""
    where = browser.evaluate(SHOWN_BUTTON % json.dumps(key))
    if where is None:
        panel = browser.evaluate(
            "(b => { const r = b.getBoundingClientRect(); return [r.left + r.width / 2,"
            " r.top + r.height / 2]; })([...document.querySelectorAll('#vesk-keypad"
            " button[data-panel]')].find(b => b.getClientRects().length > 0))")
        browser.tap(*panel)
        where = browser.evaluate(SHOWN_BUTTON % json.dumps(key))
    assert where is not None, f"no button for {key!r}"
    browser.tap(*where)


def check_keypad_and_picture_fit_the_phone(server, references):
    """Held either way, the phone shows the keypad (every key a button with its key text) where
    it does not cover the picture, and the picture takes at least 95 % of the width (upright)
    or of the height the bar leaves (on its side), drawn at 4:3 at every scaled pixel."""
    expected = Image.open(f"{references}/title.png").convert("RGB")
    for what, width, height in PHONES:
        page = Page(server, width, height, 3.0, phone=True)
        try:
            assert page.browser.evaluate("document.getElementById('vesk-keypad').hidden") is False
            keys = page.browser.evaluate(
                "[...document.querySelectorAll('#vesk-keypad [data-key]')].map("
                "b => b.tagName === 'BUTTON' ? b.getAttribute('data-key') : 'not a button')")
            assert sorted(set(keys)) == sorted(KEYPAD_KEYS), f"{what}: {sorted(set(keys))}"
            shown = [key for key in KEYPAD_FIRST_PANEL
                     if page.browser.evaluate(SHOWN_BUTTON % json.dumps(key)) is None]
            assert not shown, f"{what}: not on the first panel: {shown}"
            _, (left, top, x0, y0, target_width, target_height), wrong = picture_on_screen(
                page.browser, expected, 3.0)
            assert not wrong, f"{what}: {len(wrong)} scaled pixels wrong, first {wrong[0]}"
            # The picture in CSS pixels.
            picture = ((left + x0) / 3, (top + y0) / 3, target_width / 3, target_height / 3)
            assert abs(target_width * 3 - target_height * 4) <= 4, (what, picture)
            bar = rectangle_of(page.browser, "#vesk-bar")
            if width < height:
                assert picture[2] >= 0.95 * width, f"{what}: the picture {picture}"
            else:
                assert picture[3] >= 0.95 * (height - bar[3]), f"{what}: the picture {picture}"
            keypad = rectangle_of(page.browser, "#vesk-keypad")
            apart = (keypad[0] >= picture[0] + picture[2] - 0.5 or
                     keypad[1] >= picture[1] + picture[3] - 0.5)
            assert apart, f"{what}: the keypad {keypad} covers the picture {picture}"
            inside = (keypad[0] >= 0 and keypad[1] >= 0 and keypad[0] + keypad[2] <= width
                      and keypad[1] + keypad[3] <= height - bar[3] + 0.5)
            assert inside, f"{what}: the keypad {keypad} is not all on the screen"
        finally:
            page.close()


def check_taps_alone_play_a_solo_game(server, references):
    """Taps on the keypad's buttons, and nothing else, play a whole VESKSOLO game from the
    title to the play-again question, its screens at the chosen moments equal to the
    headless run's; "N" then ends it. On the phone held either way."""
    with open(f"{references}/solo.json") as file:
        game = json.load(file)
    for what, width, height in PHONES:
        play_solo_by_taps(server, references, game, width, height, what)


def play_solo_by_taps(server, references, game, width, height, what):
    page = Page(server, width, height, 3.0, phone=True)
    try:
        hours, minutes, seconds = game["time_of_day"]
        page.browser.evaluate(f"veskaronTest.fixTimeOfDay({hours}, {minutes}, {seconds})")
        tap_key(page.browser, "1")
        page.browser.wait_for("veskaronTest.state().program === 'VESKSOLO'")
        base = page.wait_at_prompt(0)["keysTaken"]
        keys = game["keys"]
        for index, key in enumerate(keys):
            page.wait_at_prompt(base + index)
            taken = index
            if taken in game["moments"]:
                expected = Image.open(f"{references}/solo-{taken}.png").convert("RGB")
                problem = differing_pixels(page.screen(), expected)
                assert problem is None, f"{what}, after {taken} taps: {problem}"
            tap_key(page.browser, key)
        page.browser.wait_for(f"veskaronTest.state().line === {json.dumps(RESTART_LINE)}")
        assert page.browser.evaluate("document.getElementById('vesk-keypad').hidden") is False
    finally:
        page.close()


def check_a_phones_keyboard_types_through_the_text_field(server, references):
    """A tap on the picture focuses the hidden text field, so that a phone's own keyboard comes
    up; what it types (its key events tell nothing, as on a phone) goes to the program, and so
    does its Backspace."""
    page = Page(server, 390, 844, 3.0, phone=True)
    try:
        box = rectangle_of(page.browser, "#vesk-screen")
        page.browser.tap(box[0] + box[2] / 2, box[1] + box[3] / 2)
        page.browser.wait_for("document.activeElement && document.activeElement.id === "
                              "'vesk-typing'", what="the text field focused")
        # A phone's keyboard: a key event that names no key, then the text.
        page.browser.call("Input.dispatchKeyEvent", type="rawKeyDown", key="Unidentified",
                          code="", windowsVirtualKeyCode=229)
        page.browser.call("Input.insertText", text="2")
        page.browser.wait_for("veskaronTest.state().program === 'VESKLINK'")
        page.wait_at_prompt(0)
        page.browser.call("Input.insertText", text="x")
        page.wait_at_prompt(1)
        assert page.state()["lastKey"] == [ord("x")], page.state()["lastKey"]
        page.browser.press("Backspace", code="Backspace", key_code=8)
        page.wait_at_prompt(2)
        assert page.state()["lastKey"] == [8], page.state()["lastKey"]
    finally:
        page.close()


def check_the_keys_button_on_a_computer(server, references):
    """Without a touch screen the keypad stays hidden and the picture has the page; the Keys
    button shows it beside the picture, which makes room for it, and hides it again."""
    page = Page(server, 1366, 768)
    try:
        assert page.browser.evaluate("document.getElementById('vesk-keypad').hidden") is True
        whole = rectangle_of(page.browser, "#vesk-screen")
        page.browser.click("#vesk-keys")
        page.browser.wait_for("!document.getElementById('vesk-keypad').hidden")
        page.browser.wait_for(
            f"document.getElementById('vesk-screen').getBoundingClientRect().width < {whole[2]}",
            what="the picture making room")
        keypad = rectangle_of(page.browser, "#vesk-keypad")
        beside = rectangle_of(page.browser, "#vesk-screen")
        assert keypad[0] >= beside[0] + beside[2] - 0.5, (keypad, beside)
        # A click on a key types it, as on a phone.
        page.browser.click("#vesk-keypad button[data-key='3']")
        page.wait_at_prompt(1)
        assert page.state()["lastKey"] == [ord("3")]
        page.browser.click("#vesk-keys")
        page.browser.wait_for("document.getElementById('vesk-keypad').hidden")
        assert page.state()["keysTaken"] == 1, "the Keys button reached the program"
    finally:
        page.close()


# One line a check: its name (the CTest test's) and its function.
CHECKS = [
    ("Touch.KeypadAndPictureFitThePhoneEitherWay",
     check_keypad_and_picture_fit_the_phone),
    ("Touch.TapsAlonePlayAWholeSoloGame", check_taps_alone_play_a_solo_game),
    ("Touch.APhonesKeyboardTypesThroughTheTextField",
     check_a_phones_keyboard_types_through_the_text_field),
    ("Touch.TheKeysButtonOnAComputer", check_the_keys_button_on_a_computer),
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
