#include "display/console_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vesk {
namespace {

using Bytes = std::vector<std::uint8_t>;

int set_pixels(const ConsoleFont::Glyph& glyph) {
  int count = 0;
  for (std::uint8_t row : glyph) {
    for (int bit = 0; bit < 8; ++bit) {
      count += (row >> bit) & 1;
    }
  }
  return count;
}

// A PSF1 font of 256 glyphs in which glyph n is filled with the byte n, with a unicode
// table that gives glyph 200 to U+2588 (full block) and glyph 65 to 'A'.
Bytes small_psf1(bool with_table) {
  Bytes font = {0x36, 0x04, static_cast<std::uint8_t>(with_table ? 0x02 : 0x00), 16};
  for (int glyph = 0; glyph < 256; ++glyph) {
    font.insert(font.end(), 16, static_cast<std::uint8_t>(glyph));
  }
  if (with_table) {
    for (int glyph = 0; glyph < 256; ++glyph) {
      if (glyph == 200) {
        font.insert(font.end(), {0x88, 0x25});
      } else if (glyph == 65) {
        font.insert(font.end(), {0x41, 0x00, 0xFE, 0xFF, 0x41, 0x00, 0x01, 0x03});
      } else if (glyph == 63) {
        font.insert(font.end(), {0x3F, 0x00});
      }
      font.insert(font.end(), {0xFF, 0xFF});
    }
  }
  return font;
}

void append_le32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// A PSF2 font of 4 glyphs: glyph 1 is "A", glyph 2 is U+2502 (light vertical), glyph 3 "?".
Bytes small_psf2() {
  Bytes font = {0x72, 0xB5, 0x4A, 0x86};
  for (std::uint32_t value : {0U, 32U, 1U, 4U, 16U, 16U, 8U}) {
    append_le32(font, value);
  }
  for (int glyph = 0; glyph < 4; ++glyph) {
    font.insert(font.end(), 16, static_cast<std::uint8_t>(0x10 * glyph + 1));
  }
  font.insert(font.end(), {' ', 0xFF, 'A', 0xFF, 0xE2, 0x94, 0x82, 0xFF, '?', 0xFF});
  return font;
}

TEST(ConsoleFont, EmbeddedFontDrawsLettersAndLeavesTheBlankEmpty) {
  // Given the font embedded at build time
  const ConsoleFont& font = embedded_console_font();

  // Then "A" has pixels set, the blank and byte 0 none
  EXPECT_GT(set_pixels(font.glyph('A')), 20);
  EXPECT_EQ(set_pixels(font.glyph(' ')), 0);
  EXPECT_EQ(set_pixels(font.glyph(0)), 0);
  // And every printable ASCII character is its own glyph
  for (int character = 33; character < 127; ++character) {
    EXPECT_TRUE(font.covers(static_cast<std::uint8_t>(character))) << character;
    EXPECT_GT(set_pixels(font.glyph(static_cast<std::uint8_t>(character))), 0) << character;
  }
}

TEST(ConsoleFont, EmbeddedFontShowsCodePage437GraphicsThroughItsUnicodeTable) {
  const ConsoleFont& font = embedded_console_font();

  // Byte 219 is the full block: all 128 pixels set
  EXPECT_EQ(set_pixels(font.glyph(219)), 8 * 16);
  // Byte 179 is the light vertical line: the same one column pattern on every row
  const ConsoleFont::Glyph& vertical = font.glyph(179);
  for (std::uint8_t row : vertical) {
    EXPECT_EQ(row, vertical[0]);
  }
  EXPECT_NE(vertical[0], 0);
  // Byte 130 is "é", which differs from a plain "e"
  EXPECT_NE(font.glyph(130), font.glyph('e'));
}

TEST(ConsoleFont, Psf1LooksUpBytesThroughTheUnicodeTable) {
  // Given a PSF1 font whose table puts the full block at glyph 200
  const auto font = ConsoleFont::from_psf(small_psf1(true));
  ASSERT_TRUE(font.has_value());

  // Then byte 219 (full block) shows glyph 200, "A" glyph 65
  EXPECT_EQ(font->glyph(219)[0], 200);
  EXPECT_TRUE(font->covers(219));
  EXPECT_EQ(font->glyph('A')[0], 65);
  // And a byte the table lacks shows the question mark, marked as not covered
  EXPECT_EQ(font->glyph('B')[0], 63);
  EXPECT_FALSE(font->covers('B'));
}

TEST(ConsoleFont, Psf1WithoutTableShowsGlyphNForByteN) {
  const auto font = ConsoleFont::from_psf(small_psf1(false));
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->glyph(219)[0], 219);
  EXPECT_EQ(font->glyph('B')[0], 'B');
}

TEST(ConsoleFont, Psf2LooksUpBytesThroughItsUtf8Table) {
  // Given a PSF2 font with "A" at glyph 1 and the light vertical line at glyph 2
  const auto font = ConsoleFont::from_psf(small_psf2());
  ASSERT_TRUE(font.has_value());

  // Then the bytes find their glyphs
  EXPECT_EQ(font->glyph('A')[0], 0x11);
  EXPECT_EQ(font->glyph(179)[0], 0x21);
  EXPECT_EQ(font->glyph('?')[0], 0x31);
}

TEST(ConsoleFont, RejectsWhatIsNotAnEightBySixteenFont) {
  Bytes truncated = small_psf1(true);
  truncated.resize(1000);
  Bytes wrong_height = small_psf1(false);
  wrong_height[3] = 14;
  Bytes wrong_width = small_psf2();
  wrong_width[28] = 9;
  const std::vector<Bytes> bad = {{},        {0x36},       {1, 2, 3, 4, 5},
                                  truncated, wrong_height, wrong_width};
  for (const Bytes& bytes : bad) {
    EXPECT_FALSE(ConsoleFont::from_psf(bytes).has_value());
  }
}

}  // namespace
}  // namespace vesk
