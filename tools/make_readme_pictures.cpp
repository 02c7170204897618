// Writes the README's pictures into the folder given (docs/ when none is given).
#include <cstdio>
#include <filesystem>

#include "display/png_image.h"
#include "tools/readme_pictures.h"

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : "docs";
  for (const vesk::ReadmePicture& picture : vesk::make_readme_pictures()) {
    const auto path = folder / picture.file_name;
    if (!vesk::write_png(path, picture.image)) {
      std::fprintf(stderr, "%s could not be written\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
