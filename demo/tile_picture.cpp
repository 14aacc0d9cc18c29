/*
 * Draws JPEG tiles: a gradient background picked by hashing the seed, then the text lines drawn
 * with one FreeType face shared by the whole process. TheFont sets that face up on first use, from
 * fontconfig's match for "Noto Sans CJK SC", else from a fixed font-collection path. A null face
 * means tiles carry no text. Every use of the face, in TileFontAvailable as well, happens under
 * FontLock. DrawTile fills the canvas first. Then, under the lock, it picks a text size, wraps the
 * lines, centres them and encodes the canvas at JPEG quality 88.
 */
#include "tile_picture.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>

#include "hash.h"
#include "text/encoding.h"
#include "tools/text_tile.h"
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace talvane::demo {
namespace {

constexpr const char* kFallbackFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr int kFallbackFaceIndex = 2;  // the Simplified Chinese face of the collection

struct Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

// The one font of the process; FreeType faces are not safe for concurrent use, so every drawing
// holds this lock.
std::mutex& FontLock() {
  static std::mutex lock;
  return lock;
}

Font& TheFont() {
  // A static local's initialiser runs once, so the lookup happens on the first call only; a failed
  // lookup is kept, not retried.
  static Font font = [] {
    Font f;
    if (FT_Init_FreeType(&f.library) != 0) return f;
    std::string file;
    int index = 0;
    if (FcInit()) {
      FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Noto Sans CJK SC"));
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result;
      if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pattern);
    }
    // The checks short-circuit: the glyph test runs only once a face has loaded, and a loaded face
    // without the glyph is freed before the fallback.
    if (file.empty() || FT_New_Face(f.library, file.c_str(), index, &f.face) != 0 ||
        FT_Get_Char_Index(f.face, 0x82F1) == 0) {  // the face must hold Chinese (英)
      if (f.face) FT_Done_Face(f.face);
      f.face = nullptr;
      // When the fallback file is missing or fails to load, the face stays null and every tile is
      // drawn without text.
      if (std::filesystem::exists(kFallbackFont)) FT_New_Face(f.library, kFallbackFont, kFallbackFaceIndex, &f.face);
    }
    return f;
  }();
  return font;
}

}  // namespace

bool TileFontAvailable() {
  std::lock_guard<std::mutex> hold(FontLock());
  return TheFont().face != nullptr;
}

std::string DrawTile(int width, int height, const std::vector<std::string>& lines, std::string_view seed) {
  RgbCanvas canvas(width, height);
  // A vertical gradient between two dark shades of one hue.
  const std::uint32_t h = StableHash(seed);
  // Each channel takes seven bits of the hash plus 40, so it stays within 40..167; a low hash byte
  // of 0x85 gives r = 40 + 5 = 45.
  const int r = 40 + static_cast<int>(h & 0x7F), g = 40 + static_cast<int>((h >> 8) & 0x7F),
            b = 40 + static_cast<int>((h >> 16) & 0x7F);
  for (int y = 0; y < height; ++y) {
    // The shade falls from 1.0 on the top row to 0.55 on the bottom row; max(1, …) keeps a one-row
    // tile from dividing by zero.
    const double shade = 0.55 + 0.45 * (1.0 - static_cast<double>(y) / std::max(1, height - 1));
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = canvas.At(x, y);
      p[0] = static_cast<std::uint8_t>(r * shade);
      p[1] = static_cast<std::uint8_t>(g * shade);
      p[2] = static_cast<std::uint8_t>(b * shade);
    }
  }

  std::lock_guard<std::mutex> hold(FontLock());
  FT_Face face = TheFont().face;
  if (face) {
    // One size for all lines: the largest whose lines, wrapped at characters to the width, fit
    // the height (down to a floor).
    const int margin = std::max(2, width / 16);
    const int usable = width - 2 * margin;
    // For a 70×120 thumbnail the first size tried is 120 / 6 = 20, and each failed fit lowers it
    // by 2.
    int size = std::clamp(height / 6, 8, 48);
    std::vector<std::vector<char32_t>> wrapped;
    for (; size >= 8; size -= 2) {
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
      wrapped.clear();
      for (const std::string& text : lines) {
        std::vector<char32_t> cps = Utf8CodePoints(text), current;
        int w = 0;
        for (char32_t cp : cps) {
          const int a = CharAdvance(face, cp);
          // A line breaks only when it already holds a character, so a single glyph wider than the
          // usable width still gets a line of its own.
          if (w + a > usable && !current.empty()) {
            wrapped.push_back(current);
            current.clear();
            w = 0;
          }
          current.push_back(cp);
          w += a;
        }
        // An empty input line still adds an empty wrapped line, which takes up one line height.
        wrapped.push_back(current);
      }
      const int total = static_cast<int>(wrapped.size()) * (size * 5 / 4);
      // Worked example: a 70-pixel width gives a margin of 4, so there are 112 rows to fill; four
      // lines at size 20 take 4 × 25 = 100 rows and fit.
      if (total <= height - 2 * margin) break;
      // Breaking here at the floor keeps size at 8 for drawing; the text is drawn even if it
      // overflows the height.
      if (size <= 8) break;
    }
    const int lineHeight = size * 5 / 4;
    // The block of lines is centred vertically; adding size moves the top of the block down to the
    // first line's baseline.
    int baseline = (height - static_cast<int>(wrapped.size()) * lineHeight) / 2 + size;
    for (const auto& line : wrapped) {
      DrawCentredLine(canvas, face, line, baseline);
      baseline += lineHeight;
    }
  }
  return EncodeJpeg(canvas, 88);
}

}  // namespace talvane::demo
