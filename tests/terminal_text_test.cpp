#include "display/terminal_text.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

class TerminalText : public ::testing::Test {
 protected:
  void SetUp() override { screen.set_mode(ScreenMode::text); }
  Screen screen;
};

TEST_F(TerminalText, WritesTheNonBlankLinesWithoutTrailingBlanks) {
  // Given two lines of text with a blank line between, and a last line on row 25
  screen.print_text("ERROR 53: VESKLINK NOT FOUND   ", true);
  screen.print_text("", true);
  screen.print_text("  SECOND", true);
  screen.locate(25, 75);
  screen.print_text("END", false);

  // When written plain
  // Then only the non-blank lines come out, each ended by a newline
  EXPECT_EQ(terminal_text(screen, false),
            "ERROR 53: VESKLINK NOT FOUND\n  SECOND\n" + std::string(74, ' ') + "END\n");
}

TEST_F(TerminalText, YellowTextIsBrightYellowOnATerminal) {
  // Given the graphics-required message as the programs print it
  screen.set_colour(14);
  screen.clear_screen();
  screen.print_text("EGA or VGA graphics required...", true);

  // Then on a terminal it is bright yellow, reset at the line's end; plain otherwise
  EXPECT_EQ(terminal_text(screen, true), "\x1b[93mEGA or VGA graphics required...\x1b[0m\n");
  EXPECT_EQ(terminal_text(screen, false), "EGA or VGA graphics required...\n");
}

TEST_F(TerminalText, LightGreyIsTheTerminalsOwnColourAndColoursChangeWithinALine) {
  // Given light grey, then blinking red (20 = 16 + 4), then light grey again
  screen.set_colour(7);
  screen.print_text("ERROR # ", false);
  screen.set_colour(20);
  screen.print_text("5", false);
  screen.set_colour(7);
  screen.print_text(" END", true);

  // Then only the red part carries a colour, without the blink
  EXPECT_EQ(terminal_text(screen, true), "ERROR # \x1b[31m5 \x1b[0mEND\n");
}

TEST_F(TerminalText, CodePage437CharactersBecomeUtf8) {
  screen.print_text("\xC9\xCD\xBB caf\x82", true);
  EXPECT_EQ(terminal_text(screen, false), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 caf\xC3\xA9\n");
}

}  // namespace
}  // namespace vesk
