// The font as the page's build embeds it: already unpacked at build time, since the browser
// build has no zlib.
#include <span>
#include <stdexcept>

#include "display/console_font.h"

namespace vesk {

extern const std::uint8_t kConsoleFontPsf[];
extern const std::size_t kConsoleFontPsfSize;

const ConsoleFont& embedded_console_font() {
  static const ConsoleFont font = [] {
    auto parsed = ConsoleFont::from_psf(std::span(kConsoleFontPsf, kConsoleFontPsfSize));
    if (!parsed) {
      throw std::runtime_error("THE EMBEDDED CONSOLE FONT IS NOT AN 8 X 16 PSF FONT");
    }
    return *parsed;
  }();
  return font;
}

}  // namespace vesk
