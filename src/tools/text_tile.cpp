/*
 * Implements the drawing declared in text_tile.h. DrawCentredLine measures a line with LineWidth,
 * which sums CharAdvance at the face's current size, then renders each glyph and blends its
 * coverage into the canvas through BlendWhite. Measuring and drawing therefore must run at the
 * same pixel size. EncodeJpeg turns the finished canvas into JPEG bytes in memory, and
 * OpenChineseFace picks the face of a font file to draw with.
 */
#include "tools/text_tile.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace talvane {

void RgbCanvas::BlendWhite(int x, int y, std::uint8_t coverage) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::uint8_t* p = At(x, y);
  // Each channel moves toward 255 by coverage/255 of its distance: coverage 128 over a channel of
  // 40 gives 40 + 215 × 128 / 255 = 147.
  for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(p[k] + (255 - p[k]) * coverage / 255);
}

int CharAdvance(FT_Face face, char32_t cp) {
  if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) return 0;
  // advance.x is 26.6 fixed point; the shift drops the 64ths, so 1000 (15.625 pixels) gives 15.
  return static_cast<int>(face->glyph->advance.x >> 6);
}

int LineWidth(FT_Face face, const std::vector<char32_t>& line) {
  int width = 0;
  for (char32_t cp : line) width += CharAdvance(face, cp);
  return width;
}

void DrawCentredLine(RgbCanvas& canvas, FT_Face face, const std::vector<char32_t>& line, int baseline) {
  // A line wider than the canvas starts at a negative pen, and BlendWhite clips what falls
  // outside.
  int pen = (canvas.width - LineWidth(face, line)) / 2;
  for (char32_t cp : line) {
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    for (unsigned row = 0; row < glyph->bitmap.rows; ++row) {
      for (unsigned col = 0; col < glyph->bitmap.width; ++col) {
        // Bitmap rows lie pitch bytes apart, which may differ from the width.
        const std::uint8_t coverage = glyph->bitmap.buffer[row * static_cast<unsigned>(glyph->bitmap.pitch) + col];
        if (coverage) {
          canvas.BlendWhite(pen + glyph->bitmap_left + static_cast<int>(col),
                            baseline - glyph->bitmap_top + static_cast<int>(row), coverage);
        }
      }
    }
    // A glyph that fails to load adds no advance here, just as CharAdvance counts it as 0, so
    // drawing matches the measured width.
    pen += static_cast<int>(glyph->advance.x >> 6);
  }
}

std::string EncodeJpeg(const RgbCanvas& canvas, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and sets its size as compression finishes; it is copied out and
  // freed below.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(canvas.width);
  info.image_height = static_cast<JDIMENSION>(canvas.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto* row = const_cast<JSAMPLE*>(
        &canvas.rgb[static_cast<size_t>(info.next_scanline) * static_cast<size_t>(canvas.width) * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string jpeg(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return jpeg;
}

FT_Face OpenChineseFace(FT_Library library, const char* path) {
  FT_Face face = nullptr;
  // Index -1 opens no face, only reports how many faces the file holds.
  if (FT_New_Face(library, path, -1, &face) != 0) return nullptr;
  const FT_Long count = face->num_faces;
  FT_Done_Face(face);
  for (FT_Long i = 0; i < count; ++i) {
    if (FT_New_Face(library, path, i, &face) != 0) continue;
    if (face->family_name && std::string(face->family_name).find(" SC") != std::string::npos) return face;
    FT_Done_Face(face);
  }
  // No family name holds " SC": fall back to the first face.
  return FT_New_Face(library, path, 0, &face) == 0 ? face : nullptr;
}

}  // namespace talvane
