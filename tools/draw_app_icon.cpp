// Writes the desktop icon in every hicolor size: draw_app_icon FOLDER writes
// FOLDER/NxN/apps/veskaron.png for each size. draw_app_icon --favicon FILE writes the page's
// favicon instead, the same drawing as an icon file (kept in the sources as web/favicon.ico,
// since the page's build has no host tools; a test holds it to this drawing).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "display/png_image.h"
#include "tools/app_icon.h"
#include "tools/icon_file.h"

namespace {

int write_favicon(const std::filesystem::path& path) {
  std::vector<vesk::RgbImage> images;
  images.reserve(vesk::kFaviconSizes.size());
  for (int size : vesk::kFaviconSizes) {
    images.push_back(vesk::draw_app_icon(size));
  }
  const std::string bytes = vesk::icon_file(images);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::cerr << "draw_app_icon: cannot write " << path.string() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argument_count, char** arguments) {
  if (argument_count == 3 && std::string_view(arguments[1]) == "--favicon") {
    return write_favicon(arguments[2]);
  }
  if (argument_count != 2) {
    std::cerr << "usage: draw_app_icon FOLDER | draw_app_icon --favicon FILE\n";
    return 2;
  }
  const std::filesystem::path folder = arguments[1];
  for (int size : vesk::kAppIconSizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path apps = folder / name / "apps";
    std::error_code error;
    std::filesystem::create_directories(apps, error);
    if (error || !vesk::write_png(apps / "veskaron.png", vesk::draw_app_icon(size))) {
      std::cerr << "draw_app_icon: cannot write " << (apps / "veskaron.png").string() << '\n';
      return 1;
    }
  }
  return 0;
}
