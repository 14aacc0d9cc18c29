#include "internal/skin.h"

#include <algorithm>

namespace talvane::win32 {
namespace {

int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

}  // namespace

Skin::Skin(int ratio) : ratio_(ratio) {
  // The program's face; under Wine the tests name a Chinese font for it among the replacements.
  for (const wchar_t* face : {L"Microsoft YaHei", L"\x5fae\x8f6f\x96c5\x9ed1", L"Noto Sans CJK SC", L"SimSun",
                              L"Microsoft JhengHei", L"Droid Sans Fallback"}) {
    if (Installed(face)) {
      defaultFamily_ = face;
      break;
    }
  }
  if (defaultFamily_.empty()) defaultFamily_ = L"Tahoma";
  // One pixel that AlphaBlend stretches over the area a fill with alpha covers.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  alphaDc_ = CreateCompatibleDC(nullptr);
  alphaBitmap_ = CreateDIBSection(alphaDc_, &info, DIB_RGB_COLORS, &alphaPixel_, nullptr, 0);
  alphaOld_ = static_cast<HBITMAP>(SelectObject(alphaDc_, alphaBitmap_));
}

Skin::~Skin() {
  for (auto& [key, font] : fonts_) DeleteObject(font);
  for (auto& [key, brush] : brushes_) DeleteObject(brush);
  SelectObject(alphaDc_, alphaOld_);
  DeleteObject(alphaBitmap_);
  DeleteDC(alphaDc_);
}

// Asking the system for a family that is missing takes long, and every fill of a list asks again;
// the program installs no fonts, so the first answer holds.
bool Skin::Installed(const std::wstring& family) {
  auto [known, added] = installed_.try_emplace(family, false);
  if (!added) return known->second;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  family.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  HDC dc = GetDC(nullptr);
  bool found = false;
  EnumFontFamiliesExW(dc, &wanted, NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  known->second = found;
  return found;
}

std::wstring Skin::Family(const std::wstring& wanted) {
  if (wanted.empty() || wanted.size() >= LF_FACESIZE) return defaultFamily_;
  return Installed(wanted) ? wanted : defaultFamily_;
}

HFONT Skin::Font(const FontKey& key) {
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  LOGFONTW font{};
  font.lfHeight = -std::max(1, key.pixelSize * ratio_);  // the character's height, as Qt's pixel size
  font.lfWeight = key.bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  key.family.copy(font.lfFaceName, LF_FACESIZE - 1);
  HFONT made = CreateFontIndirectW(&font);
  fonts_.emplace(key, made);
  return made;
}

HBRUSH Skin::Brush(const Rgba& c) {
  auto [it, added] = brushes_.try_emplace({c.red, c.green, c.blue}, nullptr);
  if (added) it->second = CreateSolidBrush(Ref(c));
  return it->second;
}

void Skin::Fill(HDC dc, const RECT& r, const Rgba& c) {
  if (r.right <= r.left || r.bottom <= r.top || c.alpha == 0) return;
  if (c.alpha == 255) {
    FillRect(dc, &r, Brush(c));
    return;
  }
  // Premultiplied, as AlphaBlend takes a per-pixel alpha.
  const auto pre = [&](int v) { return static_cast<std::uint32_t>(v * c.alpha / 255); };
  *static_cast<std::uint32_t*>(alphaPixel_) =
      (static_cast<std::uint32_t>(c.alpha) << 24) | (pre(c.red) << 16) | (pre(c.green) << 8) | pre(c.blue);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, alphaDc_, 0, 0, 1, 1, blend);
}

void Skin::Box(HDC dc, const RECT& r, const Rgba& fill, const Rgba& border, int radius) {
  if (fill.alpha != 255) {
    // GDI has no rounded fill with alpha: the inside is filled square, the border drawn round it.
    RECT inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    Fill(dc, inside, fill);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HPEN pen = CreatePen(PS_SOLID, 1, Ref(border));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    RoundRect(dc, r.left, r.top, r.right, r.bottom, radius * 2 * ratio_, radius * 2 * ratio_);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    return;
  }
  HGDIOBJ oldBrush = SelectObject(dc, Brush(fill));
  HPEN pen = CreatePen(PS_SOLID, 1, Ref(border));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  RoundRect(dc, r.left, r.top, r.right, r.bottom, radius * 2 * ratio_, radius * 2 * ratio_);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
}

void Skin::Text(HDC dc, const std::wstring& text, RECT r, const Rgba& c, HFONT font, UINT format) {
  if (text.empty()) return;
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Ref(c));
  if (text.find(L'\n') == std::wstring::npos) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_SINGLELINE | DT_VCENTER);
  } else {
    // Lines are centred as a block from top to bottom, as a label lays them out.
    RECT measured = r;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, (format & ~DT_VCENTER) | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    r.top += std::max(0L, (r.bottom - r.top - height) / 2);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format & ~(DT_VCENTER | DT_SINGLELINE));
  }
  SelectObject(dc, old);
}

}  // namespace talvane::win32
