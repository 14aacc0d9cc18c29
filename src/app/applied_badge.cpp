#include "app/applied_badge.h"

#include <cstdint>

#include "app/png.h"

namespace talvane {

// Drawn at build time (src/tools/applied_badge.cpp).
extern const int kAppliedBadgeWidth;
extern const int kAppliedBadgeHeight;
extern const std::uint8_t kAppliedBadgeRgba[];

const std::string& AppliedBadge() {
  static const std::string png =
      EncodePng(kAppliedBadgeWidth, kAppliedBadgeHeight,
                std::string(reinterpret_cast<const char*>(kAppliedBadgeRgba),
                            static_cast<size_t>(kAppliedBadgeWidth) * static_cast<size_t>(kAppliedBadgeHeight) * 4));
  return png;
}

}  // namespace talvane
