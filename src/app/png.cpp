#include "app/png.h"

#include <zlib.h>

#include <cmath>
#include <cstdlib>

namespace talvane {
namespace {

void Put32(std::string& out, unsigned long v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, data.size());
  const std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

// Paints one pixel of a square RGBA picture `size` pixels wide.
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
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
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

std::string ArrowPng(int size, const Rgba& color) {
  std::string rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, '\0');
  const int mid = size / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // A chevron: two strokes meeting at the right, three pixels thick.
      const int left = size / 4, right = size * 3 / 4;
      const int along = std::abs(y - mid);
      const int target = right - along * (right - left) / mid;
      if (x < left || x > right || std::abs(x - target) > 2) continue;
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

}  // namespace talvane
