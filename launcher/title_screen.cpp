#include "launcher/title_screen.h"

#include <span>
#include <string_view>

#include "display/glyphs.h"
#include "display/palette.h"
#include "launcher/title_lettering.h"

namespace vesk {
namespace {

// The frames, each a stroke rectangle from its top-left corner.
struct Frame {
  int left;
  int top;
  std::string_view strokes;
};

constexpr Frame kFrames[] = {
    {70, 9, "R175 D40 L175 U40"},    // the menu
    {30, 57, "R260 D40 L260 U40"},   // the game's name
    {90, 125, "R130 D17 L130 U17"},  // the version line
    {48, 165, "R220 D17 L220 U17"},  // the bottom line
};

// A launcher capital named by its stroke string (the family holds variants), at its box.
struct PlacedGlyph {
  std::string_view strokes;
  int left;
  int top;
};

constexpr std::string_view kTwo = "E R3 F D G5 R5";

constexpr std::string_view kP = "D6 U6 R5 F D G L5";
constexpr std::string_view kL = "D6 R6";
constexpr std::string_view kA = "U3 E3 F3 D L6 R6 D2";
constexpr std::string_view kY = "F3 D3 U3 E3";
constexpr std::string_view kE = "R6 L6 D3 R3 L3 D3 R6";
constexpr std::string_view kT = "R6 L3 D6";
constexpr std::string_view kC = "H L4 G D4 F R4 E";
constexpr std::string_view kTopPenO = "R4 F D4 G L4 H U4 E";
constexpr std::string_view kTopPenM = "D6 U6 F3 E3 D6";
constexpr std::string_view kFootPenM = "U6 F3 E3 D6";

constexpr PlacedGlyph kVersionWord[] = {
    {"D3 F3 E3 U3", 110, 130},               // V
    {kE, 120, 130},                          // E
    {"D6 U6 R5 F D1 G L5 R3 F3", 130, 130},  // R
    {"F R4 E U H L4 H U E R4 F", 140, 130},  // S
    {"D6", 150, 130},                        // I
    {"E R4 F D4 G L4 H U4", 154, 130},       // O
    {"D6 U6 F6 U6", 164, 130},               // N
};

constexpr PlacedGlyph kPlayComputer[] = {
    {kP, 99, 15},                          // P
    {kL, 109, 15},                         // L
    {kA, 119, 15},                         // A
    {kY, 129, 15},                         // Y
    {kC, 151, 15},                         // C
    {"H L4 G D4 F R4 E U4", 161, 15},      // O
    {kFootPenM, 171, 15},                  // M
    {kP, 181, 15},                         // P
    {"D5 F R4 E U5", 191, 15},             // U
    {kT, 201, 15},                         // T
    {kE, 211, 15},                         // E
    {"D6 U6 R5 F D G L4 R2 F3", 221, 15},  // R
};

constexpr PlacedGlyph kPlayByModem[] = {
    {kP, 99, 26},                             // P
    {kL, 109, 26},                            // L
    {kA, 119, 26},                            // A
    {kY, 129, 26},                            // Y
    {"R5 F D G L5 R5 F D G L5 U6", 151, 26},  // B
    {kY, 161, 26},                            // Y
    {kTopPenM, 181, 26},                      // M
    {kTopPenO, 191, 26},                      // O
    {"R5 F D4 G L5 U6", 201, 26},             // D
    {kE, 211, 26},                            // E
    {kFootPenM, 221, 26},                     // M
};

constexpr PlacedGlyph kEscWord[] = {
    {kE, 109, 37},                          // E
    {"H L4 G D F R4 F D G L4 H", 119, 37},  // S
    {kC, 129, 37},                          // C
};

constexpr PlacedGlyph kToExit[] = {
    {kT, 149, 37},             // T
    {kTopPenO, 158, 37},       // O
    {kE, 179, 37},             // E
    {"F6 H3 E3 G6", 189, 37},  // X
    {"D6", 199, 37},           // I
    {kT, 203, 37},             // T
};

// The bottom frame's line: the fleet stands ready as the title signal sounds.
constexpr std::string_view kBottomLine = "ALL CANNONS READY";
constexpr int kBottomLineTop = 170;
constexpr int kBottomFrameInsideLeft = 49;
constexpr int kBottomFrameInsideWidth = 219;
constexpr int kLetterGap = 3;
constexpr int kWordGap = 11;

void draw_glyph_at(Screen& screen, const PlacedGlyph& placed) {
  draw_glyph(screen, find_glyph(GlyphFamily::launcher, placed.strokes), placed.left, placed.top);
}

void draw_glyphs(Screen& screen, std::span<const PlacedGlyph> glyphs) {
  for (const PlacedGlyph& placed : glyphs) {
    draw_glyph_at(screen, placed);
  }
}

void draw_version_line(Screen& screen) {
  screen.set_colour(kYellow);
  draw_glyphs(screen, kVersionWord);
  // "2.2": the 8-row digit reaches one row below the word; the point sits on its bottom row.
  screen.set_colour(kWhite);
  draw_glyph_at(screen, {kTwo, 184, 130});
  screen.plot_point(193, 137);
  draw_glyph_at(screen, {kTwo, 197, 130});
}

void draw_menu(Screen& screen) {
  screen.set_colour(kWhite);
  draw_glyph_at(screen, {"D6", 84, 15});
  screen.plot_point(88, 21);
  screen.set_colour(kLightGreen);
  draw_glyphs(screen, kPlayComputer);

  screen.set_colour(kWhite);
  draw_glyph_at(screen, {kTwo, 79, 25});
  screen.plot_point(88, 32);
  screen.set_colour(kLightGreen);
  draw_glyphs(screen, kPlayByModem);

  screen.set_colour(kWhite);
  draw_glyphs(screen, kEscWord);
  screen.set_colour(kLightGreen);
  draw_glyphs(screen, kToExit);
}

int bottom_line_width() {
  int width = 0;
  bool after_glyph = false;
  for (char character : kBottomLine) {
    if (character == ' ') {
      width += kWordGap;
      after_glyph = false;
      continue;
    }
    width +=
        (after_glyph ? kLetterGap : 0) + find_glyph(GlyphFamily::launcher, character).box_width;
    after_glyph = true;
  }
  return width;
}

void draw_bottom_line(Screen& screen) {
  screen.set_colour(kWhite);
  const int left = kBottomFrameInsideLeft + (kBottomFrameInsideWidth - bottom_line_width()) / 2;
  draw_text(screen, GlyphFamily::launcher, left, kBottomLineTop, kBottomLine, kLetterGap, kWordGap);
}

}  // namespace

void draw_title_frames(Screen& screen) {
  screen.set_colour(kLightBlue);
  for (const Frame& frame : kFrames) {
    screen.draw_shape(frame.left, frame.top, frame.strokes);
  }
  screen.paint_area(1, 1);
}

void draw_title_screen(Screen& screen) {
  draw_title_frames(screen);
  draw_title_lettering(screen);
  draw_version_line(screen);
  draw_menu(screen);
  draw_bottom_line(screen);
}

}  // namespace vesk
