/*
 * Fills 100 × 20 identical RGBA pixels and encodes them as PNG, once.
 */
#include "app/shade_strip.h"

#include "app/png.h"

namespace talvane {

namespace {
constexpr int kWidth = 100, kHeight = 20;
constexpr char kShadePixel[4] = {0, 0, 0, static_cast<char>(153)};
}  // namespace

const std::string& ShadeStrip() {
  // A function-local static: built on the first call only; every later call returns the same
  // string.
  static const std::string png = [] {
    std::string rgba;
    rgba.reserve(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int i = 0; i < kWidth * kHeight; ++i) rgba.append(kShadePixel, 4);
    return EncodePng(kWidth, kHeight, rgba);
  }();
  return png;
}

}  // namespace talvane
