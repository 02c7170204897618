// Writes the desktop icon in every hicolor size: draw_app_icon FOLDER writes
// FOLDER/NxN/apps/veskaron.png for each size.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "display/png_image.h"
#include "tools/app_icon.h"

// Returns 2 for a wrong call and 1 at the first size that fails; the sizes written before it stay
// on disk.
int main(int argument_count, char** arguments) {
  if (argument_count != 2) {
    std::cerr << "usage: draw_app_icon FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = arguments[1];
  for (int size : vesk::kAppIconSizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path apps = folder / name / "apps";
    std::error_code error;
    // Folders that already exist are no error, so a second run overwrites the icons. With the
    // error code passed in, a failure is reported below instead of thrown.
    std::filesystem::create_directories(apps, error);
    if (error || !vesk::write_png(apps / "veskaron.png", vesk::draw_app_icon(size))) {
      std::cerr << "draw_app_icon: cannot write " << (apps / "veskaron.png").string() << '\n';
      return 1;
    }
  }
  return 0;
}
