/*
 * Gives the colour a translucent colour shows over an opaque ground, and the contrast of two
 * colours from their relative luminance.
 */
#include "app/skin_colours.h"

#include <algorithm>
#include <cmath>

namespace talvane {
namespace {

double Channel(std::uint8_t value) {
  const double c = value / 255.0;
  // Linearises one sRGB channel: small values scale linearly, larger ones follow the 2.4 power
  // curve.
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const Rgba& c) {
  return 0.2126 * Channel(c.red) + 0.7152 * Channel(c.green) + 0.0722 * Channel(c.blue);
}

}  // namespace

Rgba Over(const Rgba& top, const Rgba& ground) {
  const double a = top.alpha / 255.0;
  const auto mix = [a](std::uint8_t t, std::uint8_t g) {
    return static_cast<std::uint8_t>(std::lround(t * a + g * (1 - a)));
  };
  return Rgba{mix(top.red, ground.red), mix(top.green, ground.green), mix(top.blue, ground.blue), 255};
}

double ContrastRatio(const Rgba& a, const Rgba& b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The 0.05 on both sides keeps the ratio finite: black on black gives 0.05 / 0.05 = 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace talvane
