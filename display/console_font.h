#pragma once
// The text screen's 8 × 16 bitmap font: a PSF console font, looked up by code page 437 byte.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

class ConsoleFont {
 public:
  // One row per byte, top row first; bit 7 is the leftmost pixel.
  using Glyph = std::array<std::uint8_t, kGlyphHeight>;

  // An uncompressed PSF1 or PSF2 font of 8 × 16 glyphs; nullopt for anything else. Its
  // unicode table decides which glyph shows which byte; without one, glyph n shows byte n.
  static std::optional<ConsoleFont> from_psf(std::span<const std::uint8_t> psf);

  const Glyph& glyph(std::uint8_t character) const { return glyphs_[character]; }
  // False where the font has no glyph for the byte's character and a stand-in is shown.
  bool covers(std::uint8_t character) const { return covered_[character]; }

 private:
  std::array<Glyph, 256> glyphs_{};
  std::array<bool, 256> covered_{};
};

// The font embedded at build time (unpacked by the build), read on first use. Throws
// std::runtime_error when the embedded data is not a usable font (a build fault).
const ConsoleFont& embedded_console_font();

}  // namespace vesk
