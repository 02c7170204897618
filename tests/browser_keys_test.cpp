/*
 * Checks how browser key events become the key texts that a desktop keyboard gives. One test walks
 * a table of events, built by two small helpers, and sends each through key_texts_of with a
 * translator of its own, so no case depends on an earlier one. The other sends four events in turn
 * through a single translator, because there the order and anything carried over are the point.
 */
#include "display/web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk {
namespace {

using namespace std::string_literals;

struct BrowserKeyCase {
  const char* what;
  BrowserKeyEvent event;
  // Empty when the key must give no text at all, as for Shift alone or a dead key.
  std::vector<std::string> texts;
};

// Sets only the key's meaning and its place; the modifier flags keep the defaults of
// BrowserKeyEvent.
BrowserKeyEvent plain(std::string key, std::string code) {
  BrowserKeyEvent event;
  event.key = std::move(key);
  event.code = std::move(code);
  return event;
}

// The pointer to member picks which flag to set, one for each call. The event is taken by value,
// so the caller's own event stays unmodified.
BrowserKeyEvent with(BrowserKeyEvent event, bool BrowserKeyEvent::*modifier) {
  event.*modifier = true;
  return event;
}

// What the browser reports for each key, by its meaning and its place, gives the desktop's
// key texts: typed characters as code page 437, named keys, and the PC's modifier rules.
TEST(BrowserKeys, GiveTheDesktopsKeyTexts) {
  // Named keys and Alt combinations are two characters, a NUL and then a code: the keypad's 8
  // without Num Lock is NUL and 72. The s suffix matters, since a bare "\0" would become an empty
  // string and lose the NUL.
  const BrowserKeyCase cases[] = {
      {"a letter", plain("a", "KeyA"), {"a"}},
      {"a shifted letter", with(plain("A", "KeyA"), &BrowserKeyEvent::shift), {"A"}},
      {"a digit", plain("7", "Digit7"), {"7"}},
      {"the keypad's digit with Num Lock on", plain("8", "Numpad8"), {"8"}},
      {"the keypad's 8 with Num Lock off", plain("ArrowUp", "Numpad8"), {"\0"s + char(72)}},
      {"a blank", plain(" ", "Space"), {" "}},
      {"an accented letter, as code page 437", plain("\u00e9", "Semicolon"), {"\x82"}},
      {"a character code page 437 lacks", plain("\u20ac", "KeyE"), {}},
      {"Esc", plain("Escape", "Escape"), {"\x1b"}},
      {"Enter", plain("Enter", "Enter"), {"\r"}},
      {"the keypad's Enter", plain("Enter", "NumpadEnter"), {"\r"}},
      {"Backspace", plain("Backspace", "Backspace"), {"\b"}},
      {"Tab", plain("Tab", "Tab"), {"\t"}},
      {"Shift+Tab", with(plain("Tab", "Tab"), &BrowserKeyEvent::shift), {"\0"s + char(15)}},
      {"an arrow", plain("ArrowLeft", "ArrowLeft"), {"\0"s + char(75)}},
      {"Delete", plain("Delete", "Delete"), {"\0"s + char(83)}},
      {"F1", plain("F1", "F1"), {"\0"s + char(59)}},
      {"F10", plain("F10", "F10"), {"\0"s + char(68)}},
      {"Ctrl+F3", with(plain("F3", "F3"), &BrowserKeyEvent::control), {"\0"s + char(96)}},
      {"Ctrl+C", with(plain("c", "KeyC"), &BrowserKeyEvent::control), {"\x03"}},
      {"Alt+Q", with(plain("q", "KeyQ"), &BrowserKeyEvent::left_alt), {"\0"s + char(16)}},
      {"Alt+1", with(plain("1", "Digit1"), &BrowserKeyEvent::left_alt), {"\0"s + char(120)}},
      // A Mac's Option types its own character; the place still names the Alt key.
      {"Alt+A typing its own character",
       with(plain("\u00e5", "KeyA"), &BrowserKeyEvent::left_alt),
       {"\0"s + char(30)}},
      {"Right Alt as Alt",
       with(plain("m", "KeyM"), &BrowserKeyEvent::right_alt),
       {"\0"s + char(50)}},
      {"Right Alt as AltGr, typing its own character",
       with(plain("@", "KeyQ"), &BrowserKeyEvent::right_alt),
       {"@"}},
      {"AltGr reported as such",
       with(plain("\u00e4", "KeyQ"), &BrowserKeyEvent::alt_graph),
       {"\x84"}},
      {"Shift alone", with(plain("Shift", "ShiftLeft"), &BrowserKeyEvent::shift), {}},
      {"a dead key", plain("Dead", "BracketLeft"), {}},
      {"F11, which the page keeps for itself", plain("F11", "F11"), {}},
      // AZERTY's number row: digits by place, unshifted; with Shift as typed.
      {"AZERTY's 1 key", plain("&", "Digit1"), {"1"}},
      {"AZERTY's 2 key, an accent of its own", plain("\u00e9", "Digit2"), {"2"}},
      {"AZERTY's 1 key with Shift", with(plain("1", "Digit1"), &BrowserKeyEvent::shift), {"1"}},
      {"AZERTY's 1 key with Alt",
       with(plain("&", "Digit1"), &BrowserKeyEvent::left_alt),
       {"\0"s + char(120)}},
      {"AZERTY's A, where a US keyboard has Q", plain("a", "KeyQ"), {"a"}},
  };
  for (const BrowserKeyCase& test : cases) {
    // All cases share one EXPECT_EQ, so this text is what tells a failing case from the others.
    SCOPED_TRACE(test.what);
    KeyTranslator translator;
    // Compares the whole list, so a surplus text fails as surely as a wrong one.
    EXPECT_EQ(key_texts_of(translator, test.event), test.texts);
  }
}

// A key with Ctrl or Alt types nothing more after it: the next plain key is plain again.
TEST(BrowserKeys, ModifiedKeysLeaveNothingForTheNext) {
  // Shared by all four calls on purpose; a new translator for each would hide a modifier left
  // over.
  KeyTranslator translator;
  // X is the 24th letter, so Ctrl+X gives character 24, which is hex 18.
  EXPECT_EQ(key_texts_of(translator, with(plain("x", "KeyX"), &BrowserKeyEvent::control)),
            std::vector<std::string>{"\x18"});
  EXPECT_EQ(key_texts_of(translator, plain("x", "KeyX")), std::vector<std::string>{"x"});
  EXPECT_EQ(key_texts_of(translator, with(plain("x", "KeyX"), &BrowserKeyEvent::left_alt)),
            std::vector<std::string>{"\0"s + char(45)});
  // A different key from the one before, so a leftover Alt or a repeated X would both show.
  EXPECT_EQ(key_texts_of(translator, plain("y", "KeyY")), std::vector<std::string>{"y"});
}

}  // namespace
}  // namespace vesk
