// The README's pictures are made by tools/make_readme_pictures; this keeps the checked-in ones
// in step with what the programs draw.
#include "tools/readme_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "display/png_image.h"

namespace vesk {
namespace {

TEST(ReadmePictures, MatchTheCheckedInOnes) {
  const std::filesystem::path docs = std::filesystem::path(VESK_SOURCE_DIR) / "docs";
  for (const ReadmePicture& picture : make_readme_pictures()) {
    const auto checked_in = read_png(docs / picture.file_name);
    ASSERT_TRUE(checked_in.has_value()) << picture.file_name << " is missing: run "
                                        << "make_readme_pictures from the source folder";
    EXPECT_TRUE(*checked_in == picture.image)
        << picture.file_name << " is out of date: run make_readme_pictures from the source "
        << "folder, look at the pictures, and commit them";
  }
}

}  // namespace
}  // namespace vesk
