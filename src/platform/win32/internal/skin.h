#pragma once
// The program's one skin on Win32: the colours of the Qt back-end's style sheet
// (platform/qt/toolkit_qt.qss: dark surfaces, light text, orange accents), the fonts by family
// and size, and the few drawing steps GDI lacks (a fill with alpha, a rounded frame).

#include <windows.h>

#include <map>
#include <string>
#include <tuple>

#include "platform/toolkit.h"

namespace talvane::win32 {

namespace colour {
inline constexpr Rgba kWindow{0x1a, 0x1c, 0x22};
inline constexpr Rgba kText{0xe4, 0xe6, 0xeb};
inline constexpr Rgba kButton{0x2a, 0x2d, 0x36}, kButtonBorder{0x3b, 0x3f, 0x4b};
inline constexpr Rgba kButtonHover{0x35, 0x39, 0x45};
inline constexpr Rgba kAccent{0xff, 0x80, 0x00}, kAccentBorder{0xff, 0x9a, 0x33};
inline constexpr Rgba kOnAccent{0x15, 0x17, 0x1b};
inline constexpr Rgba kField{0x10, 0x12, 0x16}, kIndicatorBorder{0x4a, 0x4e, 0x5a};
inline constexpr Rgba kFrame{30, 33, 40, 210}, kFrameBorder{0x2f, 0x33, 0x3d};
inline constexpr Rgba kPageText{0xb9, 0xbc, 0xc4}, kPageHover{255, 128, 0, 40}, kPageCurrent{255, 128, 0, 28};
inline constexpr Rgba kTabColumn{16, 18, 23, 170}, kTabRule{255, 128, 0, 90};
inline constexpr Rgba kMenu{0x23, 0x26, 0x2e};
inline constexpr Rgba kList{0x15, 0x17, 0x1c};
}  // namespace colour

inline COLORREF Ref(const Rgba& c) { return RGB(c.red, c.green, c.blue); }

// A font as the toolkit asks for it: a family (UTF-16, already the installed one), a height in
// layout pixels, bold or not.
struct FontKey {
  std::wstring family;
  int pixelSize = 13;
  bool bold = false;
  bool operator<(const FontKey& o) const {
    return std::tie(family, pixelSize, bold) < std::tie(o.family, o.pixelSize, o.bold);
  }
};

class Skin {
 public:
  explicit Skin(int ratio);
  ~Skin();
  Skin(const Skin&) = delete;
  Skin& operator=(const Skin&) = delete;

  // The family `wanted` when the system has it, else the program's own face: 微软雅黑 when it is
  // installed, else a Chinese face the system has.
  std::wstring Family(const std::wstring& wanted);
  const std::wstring& DefaultFamily() const { return defaultFamily_; }
  // The skin's own text: 13 layout pixels.
  FontKey DefaultFont() const { return FontKey{defaultFamily_, 13, false}; }
  // Made once, kept until the skin goes; the size is scaled by the screen's ratio.
  HFONT Font(const FontKey& key);
  HBRUSH Brush(const Rgba& c);

  // Fills with alpha (an alpha of 255 is a plain fill).
  void Fill(HDC dc, const RECT& r, const Rgba& c);
  // A rectangle with a one-pixel border and corners rounded by `radius` layout pixels.
  void Box(HDC dc, const RECT& r, const Rgba& fill, const Rgba& border, int radius);
  void Text(HDC dc, const std::wstring& text, RECT r, const Rgba& c, HFONT font, UINT format);

 private:
  bool Installed(const std::wstring& family);

  int ratio_;
  std::wstring defaultFamily_;
  std::map<std::wstring, bool> installed_;
  std::map<FontKey, HFONT> fonts_;
  std::map<std::tuple<int, int, int>, HBRUSH> brushes_;
  HDC alphaDc_ = nullptr;
  HBITMAP alphaBitmap_ = nullptr, alphaOld_ = nullptr;
  void* alphaPixel_ = nullptr;
};

// A Windows point size as a pixel height on the 96-dpi desktop the layouts were made for.
inline int PointsToPixels(int points) { return std::max(1, (points * 96 + 36) / 72); }

}  // namespace talvane::win32
