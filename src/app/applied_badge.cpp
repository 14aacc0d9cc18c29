/*
 * Encodes the badge's built-in RGBA pixels as PNG bytes for the asked pixel ratio. Each size is
 * encoded on its first call only and kept in a function-local static, so later calls return the
 * same string.
 */
#include "app/applied_badge.h"

#include <cstdint>

#include "app/png.h"

namespace talvane {

// Drawn at build time (src/tools/applied_badge.cpp).
extern const int kAppliedBadgeWidth;
extern const int kAppliedBadgeHeight;
extern const std::uint8_t kAppliedBadgeRgba[];
extern const std::uint8_t kAppliedBadgeRgbaDouble[];

namespace {

// Reads width × height × 4 bytes, so the table must match the scaled size: at scale 2, 96 × 48 × 4
// = 18432 bytes.
std::string EncodeBadge(const std::uint8_t* rgba, int scale) {
  const int width = kAppliedBadgeWidth * scale, height = kAppliedBadgeHeight * scale;
  return EncodePng(
      width, height,
      std::string(reinterpret_cast<const char*>(rgba), static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
}

}  // namespace

const std::string& AppliedBadge(int pixelRatio) {
  if (pixelRatio >= 2) {
    static const std::string twice = EncodeBadge(kAppliedBadgeRgbaDouble, 2);
    return twice;
  }
  static const std::string png = EncodeBadge(kAppliedBadgeRgba, 1);
  return png;
}

}  // namespace talvane
