/*
 * Checks that ShadeStrip yields an 8-bit RGBA PNG, 100 by 20, in which every pixel is black at
 * alpha 153, and that a repeated call returns the same stored string.
 */
#include "app/shade_strip.h"

#include <gtest/gtest.h>

#include "tests/support/png_pixels.h"

namespace talvane {
namespace {

TEST(ShadeStrip, IsA100By20RgbaPngOfBlackAtAlpha153) {
  const std::string& png = ShadeStrip();
  const testing::PngPixels picture = testing::DecodePng(png);
  ASSERT_EQ(picture.error, "");
  EXPECT_EQ(picture.width, 100u);
  EXPECT_EQ(picture.height, 20u);
  EXPECT_EQ(picture.bitDepth, 8);
  EXPECT_EQ(picture.colorType, 6);  // RGBA
  ASSERT_EQ(picture.rgba.size(), 100u * 20u * 4u);
  for (size_t pixel = 0; pixel < 100 * 20; ++pixel) {
    // Pixels run row by row at four bytes each, so pixel 205 reads bytes 820 to 823 and is
    // reported as column 5, row 2.
    const auto at = [&](size_t channel) { return static_cast<unsigned char>(picture.rgba[pixel * 4 + channel]); };
    ASSERT_TRUE(at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) == 153)
        << "pixel " << pixel % 100 << "," << pixel / 100 << " is (" << int{at(0)} << "," << int{at(1)} << ","
        << int{at(2)} << "," << int{at(3)} << ")";
  }
  EXPECT_EQ(&ShadeStrip(), &png);  // encoded once
}

}  // namespace
}  // namespace talvane
