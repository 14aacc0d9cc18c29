#pragma once
// Drawing for the pictures the build and the demo site make: an RGB canvas, lines of text drawn in
// white with FreeType, centred across the canvas, and JPEG encoding.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

namespace talvane {

struct RgbCanvas {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // width × height × 3 bytes, row by row

  RgbCanvas(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3) {}
  std::uint8_t* At(int x, int y) {
    return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
  }
  // Blends white over the pixel with this coverage (0..255); outside the canvas nothing happens.
  void BlendWhite(int x, int y, std::uint8_t coverage);
};

// The face of a font collection that draws Simplified Chinese shapes (the first face when none
// says so), or nullptr.
FT_Face OpenChineseFace(FT_Library library, const char* path);

// The horizontal advance of one character, and of a line, at the face's current size.
int CharAdvance(FT_Face face, char32_t cp);
int LineWidth(FT_Face face, const std::vector<char32_t>& line);

// Draws a line in white, centred across the canvas, on the given baseline.
void DrawCentredLine(RgbCanvas& canvas, FT_Face face, const std::vector<char32_t>& line, int baseline);

// The canvas as a JPEG of this quality (0..100).
std::string EncodeJpeg(const RgbCanvas& canvas, int quality);

}  // namespace talvane
