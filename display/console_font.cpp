/*
 * Turns the bytes of a PSF1 or PSF2 font into 256 glyphs indexed by code page 437 byte. from_psf
 * picks a parser by the magic bytes; the parser checks the sizes, copies the bitmaps and fills
 * glyph_of from the unicode table, if there is one. from_psf then goes from byte to code point to
 * glyph number to bitmap, and notes in covered_ which bytes found a glyph. A bad header or missing
 * bitmap bytes give nullopt, while a table cut short just maps fewer characters.
 */
#include "display/console_font.h"

#include <map>

#include "display/code_page_437.h"
#include "display/utf8_text.h"

namespace vesk {
namespace {

struct ParsedFont {
  std::vector<ConsoleFont::Glyph> glyphs;
  std::map<char32_t, std::size_t> glyph_of;  // from the unicode table
};

std::uint32_t read_le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Checks no range itself: the caller must know that count * 16 bytes follow offset.
std::vector<ConsoleFont::Glyph> read_glyphs(std::span<const std::uint8_t> bytes, std::size_t offset,
                                            std::size_t count) {
  std::vector<ConsoleFont::Glyph> glyphs(count);
  for (std::size_t index = 0; index < count; ++index) {
    for (std::size_t row = 0; row < kGlyphHeight; ++row) {
      glyphs[index][row] = bytes[offset + index * kGlyphHeight + row];
    }
  }
  return glyphs;
}

// PSF1: 2-byte magic, mode, bytes per glyph; the table holds 16-bit code points per glyph,
// 0xFFFE before combining sequences (not used here), 0xFFFF after each glyph's entries.
std::optional<ParsedFont> parse_psf1(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kHeader = 4;
  // Bytes 2 and 3 exist because from_psf asks for at least four bytes first.
  const std::uint8_t mode = bytes[2];
  const std::size_t glyph_bytes = bytes[3];
  const std::size_t count = (mode & 0x01) != 0 ? 512 : 256;
  if (glyph_bytes != kGlyphHeight || bytes.size() < kHeader + count * glyph_bytes) {
    return std::nullopt;
  }
  ParsedFont font{read_glyphs(bytes, kHeader, count), {}};
  if ((mode & 0x06) == 0) {
    return font;
  }
  // With 256 glyphs the table starts at 4 + 256 * 16 = 4100.
  std::size_t at = kHeader + count * glyph_bytes;
  for (std::size_t glyph = 0; glyph < count && at + 1 < bytes.size(); ++glyph) {
    bool in_sequence = false;
    while (at + 1 < bytes.size()) {
      const char32_t value = static_cast<char32_t>(bytes[at] | bytes[at + 1] << 8);
      at += 2;
      if (value == 0xFFFF) {
        break;
      }
      if (value == 0xFFFE) {
        in_sequence = true;
      } else if (!in_sequence) {
        // emplace keeps an existing entry, so the lowest-numbered glyph wins when several claim
        // one code point.
        font.glyph_of.emplace(value, glyph);
      }
    }
  }
  return font;
}

// PSF2: 32-byte little-endian header; the table holds UTF-8 per glyph, 0xFE before
// sequences, 0xFF after each glyph's entries.
std::optional<ParsedFont> parse_psf2(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 32) {
    return std::nullopt;
  }
  const std::size_t header_size = read_le32(bytes, 8);
  const std::uint32_t flags = read_le32(bytes, 12);
  const std::size_t count = read_le32(bytes, 16);
  const std::size_t glyph_bytes = read_le32(bytes, 20);
  const std::uint32_t height = read_le32(bytes, 24);
  const std::uint32_t width = read_le32(bytes, 28);
  // The room is tested by division, so no product of unchecked values can overflow. A 4128-byte
  // file with a 32-byte header leaves 4096 bytes, room for 256 glyphs, and a count of 257 is
  // refused. The divisor is known to be 16 by then.
  if (width != kGlyphWidth || height != kGlyphHeight || glyph_bytes != kGlyphHeight || count == 0 ||
      count > 65536 || header_size < 32 || header_size > bytes.size() ||
      (bytes.size() - header_size) / glyph_bytes < count) {
    return std::nullopt;
  }
  ParsedFont font{read_glyphs(bytes, header_size, count), {}};
  if ((flags & 0x01) == 0) {
    return font;
  }
  std::size_t at = header_size + count * glyph_bytes;
  for (std::size_t glyph = 0; glyph < count && at < bytes.size(); ++glyph) {
    std::size_t entry_start = at;
    bool in_sequence = false;
    // Maps the characters from entry_start up to end to this glyph. After the first 0xFE it does
    // nothing, so only the single characters before any sequence count.
    auto take_entries = [&](std::size_t end) {
      if (!in_sequence) {
        const auto text = std::string_view(
            reinterpret_cast<const char*>(bytes.data()) + entry_start, end - entry_start);
        for (char32_t code_point : decode_utf8(text)) {
          font.glyph_of.emplace(code_point, glyph);
        }
      }
    };
    // Looking at raw bytes is enough, as 0xFE and 0xFF never occur in valid UTF-8.
    while (at < bytes.size() && bytes[at] != 0xFF) {
      if (bytes[at] == 0xFE) {
        take_entries(at);
        in_sequence = true;
      }
      ++at;
    }
    // Also reached when the data ends without a 0xFF, so the last entries still count.
    take_entries(at);
    ++at;
  }
  return font;
}

}  // namespace

std::optional<ConsoleFont> ConsoleFont::from_psf(std::span<const std::uint8_t> psf) {
  std::optional<ParsedFont> parsed;
  if (psf.size() >= 4 && psf[0] == 0x36 && psf[1] == 0x04) {
    parsed = parse_psf1(psf);
  } else if (psf.size() >= 4 && psf[0] == 0x72 && psf[1] == 0xB5 && psf[2] == 0x4A &&
             psf[3] == 0x86) {
    parsed = parse_psf2(psf);
  }
  if (!parsed) {
    return std::nullopt;
  }
  // A table that yielded no entry is treated like a missing one: glyph n shows byte n.
  const bool has_table = !parsed->glyph_of.empty();
  auto glyph_for = [&](char32_t code_point) -> std::optional<std::size_t> {
    if (!has_table) {
      return std::nullopt;
    }
    const auto found = parsed->glyph_of.find(code_point);
    if (found == parsed->glyph_of.end()) {
      return std::nullopt;
    }
    return found->second;
  };
  // Shown where the font lacks a character: the replacement mark, else a question mark.
  const std::size_t stand_in = glyph_for(0xFFFD).value_or(glyph_for(U'?').value_or('?'));
  ConsoleFont font;
  for (int byte = 0; byte < 256; ++byte) {
    const auto index = static_cast<std::size_t>(byte);
    if (byte == 0) {
      font.covered_[index] = true;  // shows nothing, as the blank glyph
      continue;
    }
    std::optional<std::size_t> glyph =
        has_table ? glyph_for(cp437_to_unicode(static_cast<std::uint8_t>(byte))) : index;
    if (!glyph && byte == 0xFF) {
      glyph = glyph_for(U' ');  // the no-break space looks like a space
    }
    // The size test matters without a table: in a font of 128 glyphs, byte 200 is not covered and
    // gets glyph 63, the code of '?'.
    font.covered_[index] = glyph.has_value() && *glyph < parsed->glyphs.size();
    const std::size_t chosen = font.covered_[index] ? *glyph : stand_in;
    if (chosen < parsed->glyphs.size()) {
      font.glyphs_[index] = parsed->glyphs[chosen];
    }
  }
  return font;
}

}  // namespace vesk
