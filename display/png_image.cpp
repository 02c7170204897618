/*
 * Saves and loads pictures through libpng's simplified interface, handing a failure on as false or
 * nullopt. Both directions use tightly packed 8-bit RGB, so a PNG stored in another format is
 * converted while it is read.
 */
#include "display/png_image.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace vesk {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool write_png(const std::filesystem::path& path, const RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // Lets the pixel vector go to libpng as plain bytes, width * 3 to a row.
  static_assert(sizeof(Rgb) == 3);
  const int ok =
      png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), image.width * 3, nullptr);
  png_image_free(&png);
  return ok != 0;
}

std::optional<RgbImage> read_png(const std::filesystem::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    return std::nullopt;
  }
  // Set after the header is read, because that step fills in the file's own format.
  png.format = PNG_FORMAT_RGB;
  RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  if (png_image_finish_read(&png, nullptr, image.pixels.data(), image.width * 3, nullptr) == 0) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

}  // namespace vesk
