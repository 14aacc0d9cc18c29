#include "tile_picture.h"

#include "hash.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>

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
    if (file.empty() || FT_New_Face(f.library, file.c_str(), index, &f.face) != 0 ||
        FT_Get_Char_Index(f.face, 0x82F1) == 0) {  // the face must hold Chinese (英)
      if (f.face) FT_Done_Face(f.face);
      f.face = nullptr;
      if (std::filesystem::exists(kFallbackFont)) FT_New_Face(f.library, kFallbackFont, kFallbackFaceIndex, &f.face);
    }
    return f;
  }();
  return font;
}

std::vector<char32_t> CodePoints(std::string_view utf8) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    if (i + static_cast<size_t>(extra) >= utf8.size()) break;  // a cut-off sequence ends the text
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

struct Canvas {
  int width, height;
  std::vector<std::uint8_t> rgb;
  void Blend(int x, int y, std::uint8_t alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
    for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>((p[k] * (255 - alpha) + 255 * alpha) / 255);
  }
};

int Advance(FT_Face face, char32_t cp) {
  if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) return 0;
  return static_cast<int>(face->glyph->advance.x >> 6);
}

int LineWidth(FT_Face face, const std::vector<char32_t>& line) {
  int w = 0;
  for (char32_t cp : line) w += Advance(face, cp);
  return w;
}

void DrawLine(Canvas& canvas, FT_Face face, const std::vector<char32_t>& line, int baseline) {
  int x = (canvas.width - LineWidth(face, line)) / 2;
  for (char32_t cp : line) {
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    for (unsigned row = 0; row < g->bitmap.rows; ++row) {
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        const std::uint8_t a = g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col];
        if (a) canvas.Blend(x + g->bitmap_left + static_cast<int>(col), baseline - g->bitmap_top + static_cast<int>(row), a);
      }
    }
    x += static_cast<int>(g->advance.x >> 6);
  }
}

std::string EncodeJpeg(const Canvas& canvas) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(canvas.width);
  cinfo.image_height = static_cast<JDIMENSION>(canvas.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 88, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&canvas.rgb[static_cast<size_t>(cinfo.next_scanline) * static_cast<size_t>(canvas.width) * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string jpeg(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return jpeg;
}

}  // namespace

bool TileFontAvailable() {
  std::lock_guard<std::mutex> hold(FontLock());
  return TheFont().face != nullptr;
}

std::string DrawTile(int width, int height, const std::vector<std::string>& lines, std::string_view seed) {
  Canvas canvas{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 3)};
  // A vertical gradient between two dark shades of one hue.
  const std::uint32_t h = StableHash(seed);
  const int r = 40 + static_cast<int>(h & 0x7F), g = 40 + static_cast<int>((h >> 8) & 0x7F), b = 40 + static_cast<int>((h >> 16) & 0x7F);
  for (int y = 0; y < height; ++y) {
    const double shade = 0.55 + 0.45 * (1.0 - static_cast<double>(y) / std::max(1, height - 1));
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &canvas.rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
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
    int size = std::clamp(height / 6, 8, 48);
    std::vector<std::vector<char32_t>> wrapped;
    for (; size >= 8; size -= 2) {
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
      wrapped.clear();
      for (const std::string& text : lines) {
        std::vector<char32_t> cps = CodePoints(text), current;
        int w = 0;
        for (char32_t cp : cps) {
          const int a = Advance(face, cp);
          if (w + a > usable && !current.empty()) {
            wrapped.push_back(current);
            current.clear();
            w = 0;
          }
          current.push_back(cp);
          w += a;
        }
        wrapped.push_back(current);
      }
      const int total = static_cast<int>(wrapped.size()) * (size * 5 / 4);
      if (total <= height - 2 * margin) break;
      if (size <= 8) break;
    }
    const int lineHeight = size * 5 / 4;
    int baseline = (height - static_cast<int>(wrapped.size()) * lineHeight) / 2 + size;
    for (const auto& line : wrapped) {
      DrawLine(canvas, face, line, baseline);
      baseline += lineHeight;
    }
  }
  return EncodeJpeg(canvas);
}

}  // namespace talvane::demo
