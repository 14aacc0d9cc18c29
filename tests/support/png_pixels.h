#pragma once
// Reads back a PNG the program drew: its header fields and, for 8-bit RGBA pictures, its pixels.
// Every chunk's CRC is checked, the IDAT chunks are joined and inflated with zlib, and each row's
// filter is undone, so a picture that another reader would reject or show wrongly fails here too.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace talvane::testing {

struct PngPixels {
  std::string error;  // why the bytes are no PNG this reader takes; empty when they are
  std::uint32_t width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  std::string rgba;  // row by row, 4 bytes a pixel (8-bit RGBA pictures only)
};

inline PngPixels DecodePng(std::string_view png) {
  PngPixels out;
  auto fail = [&](std::string why) {
    out.error = std::move(why);
    return out;
  };
  auto be32 = [&](size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(png[at])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(png[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(png[at + 2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(png[at + 3])};
  };
  if (png.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return fail("no PNG signature");
  std::string packed;
  bool header = false, end = false;
  for (size_t at = 8; at < png.size() && !end;) {
    if (png.size() - at < 12) return fail("a chunk is cut short");
    const std::uint32_t length = be32(at);
    if (png.size() - at - 12 < length) return fail("a chunk is cut short");
    const std::string_view type = png.substr(at + 4, 4), data = png.substr(at + 8, length);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(png.data() + at + 4), static_cast<uInt>(length + 4));
    if (crc != be32(at + 8 + length)) return fail("bad CRC in " + std::string(type));
    if (type == "IHDR") {
      if (length != 13) return fail("IHDR of the wrong length");
      out.width = be32(at + 8);
      out.height = be32(at + 12);
      out.bitDepth = static_cast<unsigned char>(data[8]);
      out.colorType = static_cast<unsigned char>(data[9]);
      out.interlace = static_cast<unsigned char>(data[12]);
      header = true;
    } else if (type == "IDAT") {
      packed.append(data);
    } else if (type == "IEND") {
      end = true;
    }
    at += 12 + length;
  }
  if (!header) return fail("no IHDR");
  if (!end) return fail("no IEND");
  if (out.bitDepth != 8 || out.colorType != 6 || out.interlace != 0) return out;  // header only

  const size_t stride = static_cast<size_t>(out.width) * 4;
  std::string raw(static_cast<size_t>(out.height) * (stride + 1), '\0');
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK)
    return fail("the image data does not inflate to the picture's size");
  if (rawSize != raw.size()) return fail("the image data inflates to fewer bytes than the picture holds");

  out.rgba.assign(static_cast<size_t>(out.height) * stride, '\0');
  auto byte = [&](size_t row, long column) -> int {  // an unfiltered byte; 0 outside the picture
    if (column < 0) return 0;
    return static_cast<unsigned char>(out.rgba[row * stride + static_cast<size_t>(column)]);
  };
  for (size_t y = 0; y < out.height; ++y) {
    const int filter = static_cast<unsigned char>(raw[y * (stride + 1)]);
    for (size_t i = 0; i < stride; ++i) {
      const long x = static_cast<long>(i);
      const int a = byte(y, x - 4), b = y ? byte(y - 1, x) : 0, c = y ? byte(y - 1, x - 4) : 0;
      int predicted = 0;
      switch (filter) {
        case 0:
          break;
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default:
          return fail("unknown row filter " + std::to_string(filter));
      }
      const int value = static_cast<unsigned char>(raw[y * (stride + 1) + 1 + i]);
      out.rgba[y * stride + i] = static_cast<char>((value + predicted) & 0xFF);
    }
  }
  return out;
}

}  // namespace talvane::testing
