#include "app/png.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace talvane {
namespace {

void Put32(std::string& out, unsigned long v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<unsigned long>(data.size()));  // a chunk holds far less than 4 GiB
  const std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

// Paints one pixel of an RGBA picture `size` pixels wide.
void PutPixel(std::string& rgba, int size, int x, int y, const Rgba& color) {
  char* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
  p[0] = static_cast<char>(color.red);
  p[1] = static_cast<char>(color.green);
  p[2] = static_cast<char>(color.blue);
  p[3] = static_cast<char>(color.alpha);
}

}  // namespace

std::string EncodePng(int width, int height, const std::string& rgba) {
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 4 + 1));
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    raw.append(rgba, static_cast<size_t>(y) * static_cast<size_t>(width) * 4, static_cast<size_t>(width) * 4);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  // The program's drawings are decoded at once, in the start-up's path: the fastest packing serves
  // them better than the smallest.
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), Z_BEST_SPEED);
  packed.resize(packedSize);

  std::string header;
  Put32(header, static_cast<unsigned long>(width));
  Put32(header, static_cast<unsigned long>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace

  std::string png("\x89PNG\r\n\x1a\n", 8);
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

std::string FilledPng(int width, int height, const Rgba& color, int radius) {
  std::string rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, '\0');
  const int r = std::clamp(radius, 0, std::min(width, height) / 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Within a corner's square, only what lies inside its quarter circle is painted.
      const int cx = x < r ? r - 1 : x >= width - r ? width - r : x;
      const int cy = y < r ? r - 1 : y >= height - r ? height - r : y;
      const double dx = x - cx, dy = y - cy;
      if (r > 0 && dx * dx + dy * dy > static_cast<double>(r) * r) continue;
      PutPixel(rgba, width, x, y, color);
    }
  }
  return EncodePng(width, height, rgba);
}

std::string ArrowPng(int size, const Rgba& color) {
  std::string rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, '\0');
  const int mid = size / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // A chevron: two strokes meeting at the right, a sixth of the side across (five pixels at 32).
      const int left = size / 4, right = size * 3 / 4, halfStroke = std::max(1, size / 16);
      const int along = std::abs(y - mid);
      const int target = right - along * (right - left) / mid;
      if (x < left || x > right || std::abs(x - target) > halfStroke) continue;
      PutPixel(rgba, size, x, y, color);
    }
  }
  return EncodePng(size, size, rgba);
}

std::string MagnifierPng(int size, const Rgba& color) {
  std::string rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, '\0');
  const double centre = size * 0.42, outer = size * 0.30, inner = outer - size * 0.09;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
      const double r = std::sqrt(dx * dx + dy * dy);
      // The handle runs along the diagonal from the ring's edge towards the lower right corner.
      const double along = (dx + dy) / std::sqrt(2.0), across = std::fabs(dx - dy) / std::sqrt(2.0);
      const bool ring = r <= outer && r >= inner;
      const bool handle = along >= outer && along <= size * 0.62 && across <= size * 0.06;
      if (!ring && !handle) continue;
      PutPixel(rgba, size, x, y, color);
    }
  }
  return EncodePng(size, size, rgba);
}

namespace {

// Lays `top` over the pixel at x, y of a picture `width` pixels wide, its alpha scaled by `opacity`.
void BlendPixel(std::string& rgba, int width, int x, int y, const Rgba& top, double opacity) {
  unsigned char* p =
      reinterpret_cast<unsigned char*>(&rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4]);
  const double a = top.alpha / 255.0 * opacity, below = p[3] / 255.0 * (1 - a), out = a + below;
  if (out <= 0) return;
  const auto mix = [&](std::uint8_t c, unsigned char g) {
    return static_cast<std::uint8_t>(std::lround((c * a + g * below) / out));
  };
  const Rgba c{mix(top.red, p[0]), mix(top.green, p[1]), mix(top.blue, p[2]),
               static_cast<std::uint8_t>(std::lround(out * 255))};
  PutPixel(rgba, width, x, y, c);
}

// Paints the logo, as LogoPng draws it, into the box x0, y0, w × h of a picture `width` pixels
// wide, over what is there, at `opacity`.
void PaintLogo(std::string& rgba, int width, int x0, int y0, int w, int h, double opacity) {
  const double side = std::min(w, h);
  const double cx = w / 2.0, cy = h / 2.0, radius = side * 0.46;
  // The T: its bar across the disc's upper part, its stem down the middle.
  const double barTop = cy - radius * 0.52, barBottom = barTop + radius * 0.28, barHalf = radius * 0.56;
  const double stemHalf = radius * 0.15, stemBottom = cy + radius * 0.62;
  constexpr int kSamples = 4;  // per side of a pixel, for smooth edges
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int disc = 0, letter = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
          const double dx = px - cx, dy = py - cy;
          if (dx * dx + dy * dy > radius * radius) continue;
          ++disc;
          const bool bar = py >= barTop && py <= barBottom && std::fabs(dx) <= barHalf;
          const bool stem = py >= barTop && py <= stemBottom && std::fabs(dx) <= stemHalf;
          if (bar || stem) ++letter;
        }
      }
      if (disc == 0) continue;
      constexpr int kAll = kSamples * kSamples;
      // Orange, lighter towards the top; the letter in the skin's dark surface colour.
      const double shade = 1.0 - 0.25 * (y - (cy - radius)) / (2 * radius);
      const double orange = static_cast<double>(disc - letter) / disc;
      const auto mix = [&](double lit, double dark) {
        return static_cast<std::uint8_t>(lit * orange + dark * (1 - orange));
      };
      const Rgba c{mix(255 * shade, 21), mix(128 * shade + 40 * (1 - shade), 23), mix(0, 28),
                   static_cast<std::uint8_t>(255 * disc / kAll)};
      BlendPixel(rgba, width, x0 + x, y0 + y, c, opacity);
    }
  }
}

}  // namespace

std::string LogoPng(int width, int height) {
  std::string rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, '\0');
  PaintLogo(rgba, width, 0, 0, width, height, 1.0);
  return EncodePng(width, height, rgba);
}

std::string SplashPlaceholderPng(int width, int height) {
  std::string rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, '\0');
  // From the skin's frame colour at the top to the lists' surface at the bottom.
  constexpr Rgba kTop{38, 42, 51, 255}, kBottom{21, 23, 28, 255};
  for (int y = 0; y < height; ++y) {
    const double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0;
    const auto mix = [t](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a + (b - a) * t); };
    const Rgba row{mix(kTop.red, kBottom.red), mix(kTop.green, kBottom.green), mix(kTop.blue, kBottom.blue), 255};
    for (int x = 0; x < width; ++x) PutPixel(rgba, width, x, y, row);
  }
  const int side = std::min(width, height) / 4;
  if (side > 0) PaintLogo(rgba, width, (width - side) / 2, (height - side) / 2, side, side, 0.22);
  return EncodePng(width, height, rgba);
}

}  // namespace talvane
