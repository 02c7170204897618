#pragma once
// The README's pictures of the game, made by running the programs on the headless backend
// with fixed key scripts, and presented at 1280 × 960 as the window shows them.

#include <string>
#include <vector>

#include "display/rgb_image.h"

namespace vesk {

struct ReadmePicture {
  std::string file_name;  // in docs/
  RgbImage image;
};

std::vector<ReadmePicture> make_readme_pictures();

}  // namespace vesk
