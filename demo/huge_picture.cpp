/*
 * Builds small picture files that decode to very many pixels. RgbPng writes a PNG by hand: one
 * repeated row is fed through zlib's deflate once per row written, and the compressed stream is
 * wrapped in IHDR, IDAT and IEND chunks. OneColourJpeg instead fills a whole canvas and hands it
 * to EncodeJpeg. HugePicture builds each of its four pictures once, in function-local statics, and
 * picks one by n.
 */
#include "huge_picture.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/text_tile.h"

namespace talvane::demo {
namespace {

// Writes v big-endian, most significant byte first, which is how every PNG length and size field
// is stored.
void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// A chunk is its data length, then the four-letter type and the data, then the CRC-32 of type plus
// data; the type is part of the checksummed body, so it is joined to the data before crc32 runs.
void Chunk(std::string& png, const char* type, const std::string& data) {
  Put32(png, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  Put32(png, static_cast<std::uint32_t>(
                 crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A PNG of 8-bit RGB rows, `rows` of the declared `height` written out (each with its filter
// byte), every pixel `rgb`.
std::string RgbPng(int width, int height, int rows, unsigned rgb) {
  // Every row is the same, so one buffer is built and fed to deflate `rows` times; a 4096-wide row
  // is 1 + 4096 × 3 = 12289 bytes.
  std::string row(1 + static_cast<size_t>(width) * 3, '\0');  // filter 0, then the pixels
  for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
    row[1 + x * 3] = static_cast<char>((rgb >> 16) & 0xFF);
    row[2 + x * 3] = static_cast<char>((rgb >> 8) & 0xFF);
    row[3 + x * 3] = static_cast<char>(rgb & 0xFF);
  }
  z_stream z{};
  if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) std::abort();
  std::string packed;
  std::vector<unsigned char> out(1 << 16);
  // Drains deflate into the 64 KiB buffer until a call leaves room unused, which means deflate had
  // nothing more to write for now.
  auto pump = [&](int flush) {
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      packed.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  for (int y = 0; y < rows; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = static_cast<uInt>(row.size());
    pump(Z_NO_FLUSH);
  }
  // Z_FINISH ends the stream; for DeclaredOnlyPng this closes it after one row, so the IDAT holds
  // fewer rows than IHDR declares.
  pump(Z_FINISH);
  deflateEnd(&z);

  std::string header;
  Put32(header, static_cast<std::uint32_t>(width));
  Put32(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace

std::string OneColourJpeg(int width, int height, unsigned rgb) {
  RgbCanvas canvas(width, height);
  for (size_t at = 0; at < canvas.rgb.size(); at += 3) {
    canvas.rgb[at] = static_cast<std::uint8_t>((rgb >> 16) & 0xFF);
    canvas.rgb[at + 1] = static_cast<std::uint8_t>((rgb >> 8) & 0xFF);
    canvas.rgb[at + 2] = static_cast<std::uint8_t>(rgb & 0xFF);
  }
  return EncodeJpeg(canvas, 50);
}

std::string OneColourPng(int width, int height, unsigned rgb) { return RgbPng(width, height, height, rgb); }

std::string DeclaredOnlyPng(int width, int height) { return RgbPng(width, height, 1, 0x808080); }

const std::string& HugePicture(int n) {
  static const std::string jpeg = OneColourJpeg(4096, 4096, 0x3A6EA5);
  static const std::string png = OneColourPng(4096, 4096, 0xA53A6E);
  static const std::string past = OneColourPng(5600, 5600, 0x6EA53A);
  static const std::string declared = DeclaredOnlyPng(20000, 20000);
  static const std::string* const kinds[kHugePictureKinds] = {&jpeg, &png, &past, &declared};
  // The double modulo maps a negative n into range too: n = −1 gives ((−1 % 4) + 4) % 4 = 3, the
  // declared-only PNG.
  return *kinds[((n % kHugePictureKinds) + kHugePictureKinds) % kHugePictureKinds];
}

}  // namespace talvane::demo
