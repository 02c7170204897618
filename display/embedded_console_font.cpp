// The font as the build embeds it for the desktop: the Debian font file, still gzip-compressed,
// unpacked with zlib on first use.
#include <zlib.h>

#include <array>
#include <stdexcept>

#include "display/console_font.h"

namespace vesk {

extern const std::uint8_t kConsoleFontGzip[];
// Needed beside the array, whose bound is unknown here, so sizeof cannot give it.
extern const std::size_t kConsoleFontGzipSize;

namespace {

// 4 MiB, the limit on unpacked data.
constexpr std::size_t kLargestFontBytes = 4 << 20;

}  // namespace

std::optional<std::vector<std::uint8_t>> gunzip(std::span<const std::uint8_t> compressed) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> output;
  std::array<std::uint8_t, 16384> chunk{};
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    // Input cut short ends the loop too: once inflate can make no progress it returns Z_BUF_ERROR,
    // and the result is nullopt.
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) {
      break;
    }
    output.insert(output.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
    if (output.size() > kLargestFontBytes) {
      // Any status other than Z_OK ends the loop, and this one also overrides Z_STREAM_END, so
      // oversized output is refused even when complete.
      status = Z_MEM_ERROR;
    }
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) {
    return std::nullopt;
  }
  return output;
}

const ConsoleFont& embedded_console_font() {
  // Initialised once; if the lambda throws, the next call tries again.
  static const ConsoleFont font = [] {
    const auto psf = gunzip(std::span(kConsoleFontGzip, kConsoleFontGzipSize));
    if (!psf) {
      throw std::runtime_error("THE EMBEDDED CONSOLE FONT IS DAMAGED");
    }
    auto parsed = ConsoleFont::from_psf(*psf);
    if (!parsed) {
      throw std::runtime_error("THE EMBEDDED CONSOLE FONT IS NOT AN 8 X 16 PSF FONT");
    }
    return *parsed;
  }();
  return font;
}

}  // namespace vesk
