/*
 * Builds the icon in memory in two passes over the pictures: first a directory entry for each,
 * then the picture data. The entries hold offsets worked out before any picture is written, so
 * both passes must keep the same order, and image_bytes must equal what put_image appends.
 */
#include "tools/icon_file.h"

#include <cstdint>

namespace vesk {
namespace {

constexpr std::uint32_t kDirectoryBytes = 6;
constexpr std::uint32_t kEntryBytes = 16;
constexpr std::uint32_t kBitmapHeaderBytes = 40;

// Low byte first, whatever the host's byte order; bits above the low 16 are dropped.
void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// The AND mask's rows, one bit a pixel, padded to whole 32-bit words.
std::uint32_t mask_row_bytes(int width) {
  // Rounds up before turning words into bytes: 16 pixels give 47 / 32 * 4 = 4, 48 give 79 / 32 * 4
  // = 8.
  return static_cast<std::uint32_t>((width + 31) / 32 * 4);
}

std::uint32_t image_bytes(const RgbImage& image) {
  const auto width = static_cast<std::uint32_t>(image.width);
  const auto height = static_cast<std::uint32_t>(image.height);
  // For 16 × 16 pixels: 40 + 1024 + 64 = 1128.
  return kBitmapHeaderBytes + width * height * 4 + mask_row_bytes(image.width) * height;
}

void put_image(std::string& out, const RgbImage& image) {
  put32(out, kBitmapHeaderBytes);
  put32(out, static_cast<std::uint32_t>(image.width));
  put32(out, static_cast<std::uint32_t>(image.height * 2));  // the colours and the mask
  put16(out, 1);                                             // planes
  put16(out, 32);                                            // bits a pixel
  // These 24 bytes complete the 40 that the header declares, after the 16 above.
  for (int field = 0; field < 6; ++field) {
    put32(out, 0);  // no compression, sizes and palette left to the reader
  }
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb colour = image.at(x, y);
      out += static_cast<char>(colour.blue);
      out += static_cast<char>(colour.green);
      out += static_cast<char>(colour.red);
      out += static_cast<char>(0xFF);
    }
  }
  out.append(static_cast<std::size_t>(mask_row_bytes(image.width)) * image.height, '\0');
}

}  // namespace

std::string icon_file(const std::vector<RgbImage>& images) {
  std::string out;
  put16(out, 0);
  put16(out, 1);  // an icon, not a cursor
  put16(out, static_cast<std::uint32_t>(images.size()));
  // Pictures start after the whole directory: for three, at 6 + 16 * 3 = 54; a 16 × 16 first one
  // puts the second at 1182.
  std::uint32_t offset = kDirectoryBytes + kEntryBytes * static_cast<std::uint32_t>(images.size());
  for (const RgbImage& image : images) {
    // 256 is written as 0.
    out += static_cast<char>(image.width & 0xFF);
    out += static_cast<char>(image.height & 0xFF);
    out += '\0';  // no palette
    out += '\0';
    put16(out, 1);
    put16(out, 32);
    put32(out, image_bytes(image));
    put32(out, offset);
    offset += image_bytes(image);
  }
  for (const RgbImage& image : images) {
    put_image(out, image);
  }
  return out;
}

}  // namespace vesk
