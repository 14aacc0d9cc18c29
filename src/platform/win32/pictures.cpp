// Pictures through WIC: the decoder's frame, its size read first, converted to premultiplied BGRA
// and scaled down on the way, written straight into a DIB section.
#include "internal/pictures.h"

#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/two_threads.h"

namespace talvane::win32 {
namespace {

// A COM pointer of our own: released once, at the end of its scope.
template <typename T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p_) p_->Release();
  }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  T** put() { return &p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// What a thread needs to decode: its place in a COM apartment and a factory. A thread that has no
// apartment yet joins the multithreaded one and leaves it when it ends; one that has an apartment
// (a UI thread's single-threaded one) keeps it. The factory is made once per thread, in the
// thread's own apartment.
class ThreadImaging {
 public:
  ThreadImaging() {
    const HRESULT joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // S_FALSE: the thread was in the multithreaded apartment already, and owes one leave all the same.
    joinedHere_ = joined == S_OK || joined == S_FALSE;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory_))))
      factory_ = nullptr;
  }
  ~ThreadImaging() {
    if (factory_) factory_->Release();
    if (joinedHere_) CoUninitialize();
  }
  ThreadImaging(const ThreadImaging&) = delete;
  ThreadImaging& operator=(const ThreadImaging&) = delete;
  IWICImagingFactory* factory() const { return factory_; }

 private:
  bool joinedHere_ = false;
  IWICImagingFactory* factory_ = nullptr;
};

IWICImagingFactory* ThreadFactory() {
  thread_local ThreadImaging imaging;
  return imaging.factory();
}

std::string Where(std::string_view what) { return what.empty() ? std::string() : " for " + std::string(what); }

std::string SizeText(UINT width, UINT height) { return std::to_string(width) + " x " + std::to_string(height); }

// The system's words for a failure where it has them, and the code in every case.
std::string FailureText(HRESULT failure) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(failure));
  wchar_t* words = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(failure), 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::string text;
  if (length > 0) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    text.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length), text.data(), n, nullptr, nullptr);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  }
  if (words) LocalFree(words);
  return text.empty() ? std::string("error ") + code : text + " (" + code + ")";
}

// A 32-bit top-down DIB section of width × height; its pixels are written through `bits`.
HBITMAP MakeDib(int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows from the top, as WIC writes them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// One direction of a resampling: for each target pixel, the source pixels it takes and their
// weights (a triangle filter, widened by the scale when shrinking, so every source pixel counts).
struct Taps {
  std::vector<int> first, count;
  std::vector<float> weights;  // `count` of them for each target pixel, one after another
  std::vector<int> start;      // where each target pixel's weights begin
};

Taps MakeTaps(int from, int to) {
  Taps taps;
  const double scale = static_cast<double>(to) / from;
  const double support = scale < 1 ? 1 / scale : 1.0;
  for (int i = 0; i < to; ++i) {
    const double center = (i + 0.5) / scale;
    const int lo = std::max(0, static_cast<int>(center - support));
    const int hi = std::min(from - 1, static_cast<int>(center + support));
    taps.first.push_back(lo);
    taps.start.push_back(static_cast<int>(taps.weights.size()));
    double sum = 0;
    for (int s = lo; s <= hi; ++s) sum += std::max(0.0, 1 - std::abs((s + 0.5 - center) / support));
    int n = 0;
    for (int s = lo; s <= hi; ++s, ++n) {
      const double w = std::max(0.0, 1 - std::abs((s + 0.5 - center) / support));
      taps.weights.push_back(static_cast<float>(sum > 0 ? w / sum : 1.0 / (hi - lo + 1)));
    }
    taps.count.push_back(n);
  }
  return taps;
}

// Premultiplied BGRA resampled to another size, each channel filtered alike (premultiplied, so the
// colours of transparent pixels do not bleed into their neighbours).
void Resample(const std::uint8_t* source, int sw, int sh, std::uint8_t* target, int tw, int th) {
  const Taps across = MakeTaps(sw, tw), down = MakeTaps(sh, th);
  std::vector<float> rows(static_cast<size_t>(sh) * tw * 4);  // each source row, already across
  for (int y = 0; y < sh; ++y) {
    const std::uint8_t* row = source + static_cast<size_t>(y) * sw * 4;
    float* out = rows.data() + static_cast<size_t>(y) * tw * 4;
    for (int x = 0; x < tw; ++x) {
      float sum[4] = {0, 0, 0, 0};
      const float* w = across.weights.data() + across.start[x];
      for (int k = 0; k < across.count[x]; ++k) {
        const std::uint8_t* p = row + static_cast<size_t>(across.first[x] + k) * 4;
        for (int c = 0; c < 4; ++c) sum[c] += w[k] * p[c];
      }
      for (int c = 0; c < 4; ++c) out[x * 4 + c] = sum[c];
    }
  }
  for (int y = 0; y < th; ++y) {
    const float* w = down.weights.data() + down.start[y];
    std::uint8_t* out = target + static_cast<size_t>(y) * tw * 4;
    for (int x = 0; x < tw * 4; ++x) {
      float sum = 0;
      for (int k = 0; k < down.count[y]; ++k) sum += w[k] * rows[static_cast<size_t>(down.first[y] + k) * tw * 4 + x];
      out[x] = static_cast<std::uint8_t>(std::clamp(sum + 0.5f, 0.0f, 255.0f));
    }
    // A colour never exceeds its alpha in premultiplied pixels; rounding could make it.
    for (int x = 0; x < tw; ++x) {
      std::uint8_t* p = out + x * 4;
      for (int c = 0; c < 3; ++c) p[c] = std::min(p[c], p[3]);
    }
  }
}

// The size a picture's header declares, read from the bytes themselves for the formats whose
// decoders may read every pixel as soon as they are made (Wine's PNG decoder does): 0 × 0 for
// bytes this does not know, whose decoder then tells it.
struct Declared {
  UINT width = 0, height = 0;
  bool known() const { return width > 0 && height > 0; }
};

Declared DeclaredSize(std::string_view bytes) {
  const auto byte = [&](size_t i) -> UINT { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0; };
  const auto big16 = [&](size_t i) { return byte(i) << 8 | byte(i + 1); };
  const auto big32 = [&](size_t i) { return big16(i) << 16 | big16(i + 2); };
  const auto little16 = [&](size_t i) { return byte(i) | byte(i + 1) << 8; };
  if (bytes.size() >= 24 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) &&
      bytes.substr(12, 4) == "IHDR")
    return {big32(16), big32(20)};
  if (bytes.size() >= 10 && (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a"))
    return {little16(6), little16(8)};
  if (byte(0) == 0xFF && byte(1) == 0xD8) {
    // The segments up to the frame header; markers without a length hold none of it.
    for (size_t at = 2; at + 9 < bytes.size();) {
      if (byte(at) != 0xFF) return {};
      const UINT marker = byte(at + 1);
      if (marker == 0xFF) {
        ++at;  // fill
        continue;
      }
      if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
        at += 2;
        continue;
      }
      if (marker == 0xDA || marker == 0xD9) return {};  // the scan, with no frame header before it
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) return {big16(at + 7), big16(at + 5)};
      at += 2 + big16(at + 2);
    }
  }
  return {};
}

}  // namespace

Picture::Picture(HBITMAP bitmap, int width, int height, int pixelsPerLayoutPixel)
    : bitmap_(bitmap), width_(width), height_(height), ratio_(std::max(1, pixelsPerLayoutPixel)) {}

Picture::Picture(Picture&& other) noexcept
    : bitmap_(std::exchange(other.bitmap_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      ratio_(std::exchange(other.ratio_, 1)) {}

Picture& Picture::operator=(Picture&& other) noexcept {
  if (this != &other) {
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = std::exchange(other.bitmap_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    ratio_ = std::exchange(other.ratio_, 1);
  }
  return *this;
}

Picture::~Picture() {
  if (bitmap_) DeleteObject(bitmap_);
}

Picture DecodePicture(std::string_view bytes, Size place, int ratio, std::string_view what) {
  if (bytes.empty() || bytes.size() > MAXDWORD) return {};
  IWICImagingFactory* factory = ThreadFactory();
  if (!factory) {
    LogLine("picture: not decoded" + Where(what) + ": the system's imaging component is missing");
    return {};
  }
  auto refuse = [&](UINT width, UINT height) {
    LogLine("picture: refused" + Where(what) + ", its header declares " + SizeText(width, height) +
            " pixels, more than the " + std::to_string(kMaxPicturePixels) + " (4096 x 4096) a picture may have");
    return Picture();
  };
  auto tooLarge = [](UINT width, UINT height) { return static_cast<long long>(width) * height > kMaxPicturePixels; };
  const Declared declared = DeclaredSize(bytes);
  if (tooLarge(declared.width, declared.height)) return refuse(declared.width, declared.height);
  UINT width = declared.width, height = declared.height;
  auto notDecoded = [&](HRESULT failure) {
    LogLine("picture: not decoded" + Where(what) + " (" + SizeText(width, height) +
            " declared): " + FailureText(failure));
    return Picture();
  };
  Com<IWICStream> stream;
  HRESULT step = factory->CreateStream(stream.put());
  if (SUCCEEDED(step))
    step = stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                        static_cast<DWORD>(bytes.size()));
  if (FAILED(step)) return notDecoded(step);
  // Bytes that are no picture at all are the caller's to judge (a cache may hold anything); a
  // picture whose header was read yet whose pixels were not is worth a line.
  Com<IWICBitmapDecoder> decoder;
  step = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put());
  Com<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(step)) step = decoder->GetFrame(0, frame.put());
  if (FAILED(step)) return declared.known() ? notDecoded(step) : Picture();
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0) return {};
  // The decoder's size, read before any pixel is asked for.
  if (tooLarge(width, height)) return refuse(width, height);
  ratio = std::max(ratio, 1);
  const bool bounded = place.width > 0 && place.height > 0;
  // Each side at most the place's times the ratio, as the screen shows it.
  const UINT keptWidth = bounded ? std::min<UINT>(width, static_cast<UINT>(place.width) * ratio) : width;
  const UINT keptHeight = bounded ? std::min<UINT>(height, static_cast<UINT>(place.height) * ratio) : height;

  // Converted first, then scaled: the scaler then averages premultiplied pixels, whatever the
  // file's own format (a palette, grey, 16 bits a channel).
  Com<IWICFormatConverter> converter;
  step = factory->CreateFormatConverter(converter.put());
  if (SUCCEEDED(step))
    step = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                 WICBitmapPaletteTypeCustom);
  if (FAILED(step)) return notDecoded(step);
  IWICBitmapSource* source = converter.get();
  Com<IWICBitmapScaler> scaler;
  if (keptWidth != width || keptHeight != height) {
    step = factory->CreateBitmapScaler(scaler.put());
    if (SUCCEEDED(step))
      step = scaler->Initialize(converter.get(), keptWidth, keptHeight, WICBitmapInterpolationModeFant);
    if (FAILED(step)) return notDecoded(step);
    source = scaler.get();
  }
  void* bits = nullptr;
  HBITMAP bitmap = MakeDib(static_cast<int>(keptWidth), static_cast<int>(keptHeight), &bits);
  if (!bitmap) return notDecoded(HRESULT_FROM_WIN32(GetLastError()));
  const UINT stride = keptWidth * 4;
  step = source->CopyPixels(nullptr, stride, stride * keptHeight, static_cast<BYTE*>(bits));
  if (FAILED(step)) {
    DeleteObject(bitmap);
    return notDecoded(step);
  }
  int perLayoutPixel = 1;
  if (bounded) {
    // A picture larger than the place holds more than one pixel for each of the place's: rounded
    // up, so that one drawn at its own size never covers more than its place.
    const int across = (static_cast<int>(keptWidth) + place.width - 1) / place.width;
    const int down = (static_cast<int>(keptHeight) + place.height - 1) / place.height;
    perLayoutPixel = std::clamp(std::max(across, down), 1, ratio);
  }
  return Picture(bitmap, static_cast<int>(keptWidth), static_cast<int>(keptHeight), perLayoutPixel);
}

Picture CopyPicture(const Picture& picture) {
  if (picture.empty()) return {};
  void* bits = nullptr;
  HBITMAP copy = MakeDib(picture.width(), picture.height(), &bits);
  if (!copy) return {};
  DIBSECTION section{};
  const bool ours = GetObjectW(picture.bitmap(), sizeof section, &section) == sizeof section && section.dsBm.bmBits &&
                    section.dsBmih.biBitCount == 32;
  if (ours) {
    GdiFlush();  // the picture's pixels are read directly
    std::memcpy(bits, section.dsBm.bmBits, static_cast<size_t>(picture.width()) * picture.height() * 4);
  } else {
    // A bitmap made elsewhere is copied as the system draws it.
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, picture.bitmap()), oldTo = SelectObject(to, copy);
    BitBlt(to, 0, 0, picture.width(), picture.height(), from, 0, 0, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
  }
  return Picture(copy, picture.width(), picture.height(), picture.pixelsPerLayoutPixel());
}

std::vector<Picture> DecodePictures(const std::vector<std::string>& pictures, Size place, int ratio) {
  std::vector<Picture> decoded(pictures.size());
  ForEachOnTwoThreads(pictures.size(), [&](size_t i) { decoded[i] = DecodePicture(pictures[i], place, ratio); });
  return decoded;
}

void DrawPicture(HDC dc, const Picture& picture, const RECT& place) {
  if (picture.empty()) return;
  const int width = place.right - place.left, height = place.bottom - place.top;
  if (width <= 0 || height <= 0) return;
  HDC source = CreateCompatibleDC(dc);
  if (!source) return;
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  if (width == picture.width() && height == picture.height()) {
    HGDIOBJ old = SelectObject(source, picture.bitmap());
    AlphaBlend(dc, place.left, place.top, width, height, source, 0, 0, width, height, blend);
    SelectObject(source, old);
    DeleteDC(source);
    return;
  }
  // The system's own stretch of an alpha blend picks pixels; a smooth one is made here, at the size
  // it is drawn, and blended pixel for pixel.
  DIBSECTION section{};
  void* bits = nullptr;
  HBITMAP stretched = nullptr;
  const bool ours = GetObjectW(picture.bitmap(), sizeof section, &section) == sizeof section && section.dsBm.bmBits &&
                    section.dsBmih.biBitCount == 32;
  if (!ours) {
    // A bitmap made elsewhere is stretched as the system can.
    HGDIOBJ old = SelectObject(source, picture.bitmap());
    SetStretchBltMode(dc, HALFTONE);
    AlphaBlend(dc, place.left, place.top, width, height, source, 0, 0, picture.width(), picture.height(), blend);
    SelectObject(source, old);
  } else if ((stretched = MakeDib(width, height, &bits)) != nullptr) {
    GdiFlush();  // the picture's pixels are read directly
    Resample(static_cast<const std::uint8_t*>(section.dsBm.bmBits), picture.width(), picture.height(),
             static_cast<std::uint8_t*>(bits), width, height);
    HGDIOBJ old = SelectObject(source, stretched);
    AlphaBlend(dc, place.left, place.top, width, height, source, 0, 0, width, height, blend);
    SelectObject(source, old);
    DeleteObject(stretched);
  }
  DeleteDC(source);
}

}  // namespace talvane::win32
