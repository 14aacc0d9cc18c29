#pragma once
// Picture files made in the test: PNGs written byte by byte (so a header can declare what the
// pixels do not hold), JPEGs through the system's own encoder, and the pixels of a decoded picture.

#include <wincodec.h>
#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>

#include "src/platform/win32/internal/pictures.h"

namespace talvane::testing {

// A pixel as the picture files hold it.
struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
using PixelAt = std::function<Rgba8(int x, int y)>;

inline PixelAt OneColour(Rgba8 c) {
  return [c](int, int) { return c; };
}
// The upper half one colour, the lower half another: which way up a picture is.
inline PixelAt TopAndBottom(Rgba8 top, Rgba8 bottom, int height) {
  return [=](int, int y) { return y < height / 2 ? top : bottom; };
}

inline void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

inline void PngChunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, static_cast<std::uint32_t>(
                 crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An 8-bit RGBA PNG whose header declares width × height and whose image data holds the first
// `rows` rows (all of them for -1).
inline std::string Png(int width, int height, const PixelAt& pixel, int rows = -1) {
  if (rows < 0) rows = height;
  std::string raw;
  for (int y = 0; y < rows; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < width; ++x) {
      const Rgba8 p = pixel(x, y);
      raw += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b), static_cast<char>(p.a)};
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  std::string header;
  Put32(header, static_cast<std::uint32_t>(width));
  Put32(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PngChunk(png, "IHDR", header);
  PngChunk(png, "IDAT", packed);
  PngChunk(png, "IEND", "");
  return png;
}

// A JPEG of the pixels (alpha left out), as the system's encoder writes it.
inline std::string Jpeg(int width, int height, const PixelAt& pixel) {
  IWICImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
    return {};
  std::string bytes;
  IStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  std::string bgr(static_cast<size_t>(width) * height * 3, '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba8 p = pixel(x, y);
      char* at = bgr.data() + (static_cast<size_t>(y) * width + x) * 3;
      at[0] = static_cast<char>(p.b);
      at[1] = static_cast<char>(p.g);
      at[2] = static_cast<char>(p.r);
    }
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
      SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
      SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) &&
      SUCCEEDED(frame->SetPixelFormat(&format)) && format == GUID_WICPixelFormat24bppBGR &&
      SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width) * 3,
                                   static_cast<UINT>(bgr.size()), reinterpret_cast<BYTE*>(bgr.data()))) &&
      SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit())) {
    HGLOBAL memory = nullptr;
    if (SUCCEEDED(GetHGlobalFromStream(stream, &memory))) {
      STATSTG stat{};
      stream->Stat(&stat, STATFLAG_NONAME);
      const void* data = GlobalLock(memory);
      bytes.assign(static_cast<const char*>(data), static_cast<size_t>(stat.cbSize.QuadPart));
      GlobalUnlock(memory);
    }
  }
  if (frame) frame->Release();
  if (encoder) encoder->Release();
  if (stream) stream->Release();
  factory->Release();
  return bytes;
}

// The JPEG with its frame header made to declare width × height: its scan stays the small one.
inline std::string JpegDeclaring(std::string jpeg, int width, int height) {
  for (size_t at = 2; at + 9 < jpeg.size();) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(jpeg[i]); };
    if (byte(at) != 0xFF) return {};
    if (byte(at + 1) == 0xC0 || byte(at + 1) == 0xC2) {
      jpeg[at + 5] = static_cast<char>(height >> 8);
      jpeg[at + 6] = static_cast<char>(height & 0xFF);
      jpeg[at + 7] = static_cast<char>(width >> 8);
      jpeg[at + 8] = static_cast<char>(width & 0xFF);
      return jpeg;
    }
    at += 2 + (byte(at + 2) << 8 | byte(at + 3));
  }
  return {};
}

// A premultiplied BGRA pixel of a 32-bit top-down DIB section.
struct Bgra {
  int b = 0, g = 0, r = 0, a = 0;
};

inline Bgra PixelOf(HBITMAP bitmap, int x, int y) {
  DIBSECTION section{};
  if (GetObjectW(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits) return {};
  GdiFlush();
  const auto* row =
      static_cast<const std::uint8_t*>(section.dsBm.bmBits) + static_cast<size_t>(y) * section.dsBm.bmWidthBytes;
  const std::uint8_t* p = row + static_cast<size_t>(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

inline bool Near(Bgra got, Bgra want, int slack = 10) {
  return std::abs(got.b - want.b) <= slack && std::abs(got.g - want.g) <= slack && std::abs(got.r - want.r) <= slack &&
         std::abs(got.a - want.a) <= slack;
}

inline std::string Text(Bgra p) {
  return "b" + std::to_string(p.b) + " g" + std::to_string(p.g) + " r" + std::to_string(p.r) + " a" +
         std::to_string(p.a);
}

// A 32-bit top-down DIB section selected into a memory DC, to draw into and read back.
class Canvas {
 public:
  Canvas(int width, int height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return dc_; }
  void Fill(COLORREF color) {
    RECT all{0, 0, 1 << 15, 1 << 15};
    SetDCBrushColor(dc_, color);
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  }
  Bgra At(int x, int y) const { return PixelOf(bitmap_, x, y); }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace talvane::testing
