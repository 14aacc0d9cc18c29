#pragma once
// Pictures from their bytes through WIC, kept at the size they are shown at (toolkit.h, Pictures),
// as 32-bit top-down DIB sections of premultiplied BGRA, ready for AlphaBlend. Decoding needs no UI
// thread: any thread may decode (each thread that decodes joins COM's multithreaded apartment
// itself when it has none), and a page of pictures is decoded on two threads at once.

#include <windows.h>
// The toolkit's CreateWindow (platform/toolkit.h) is its own: the system's is reached as
// CreateWindowExW.
#undef CreateWindow

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit.h"

namespace talvane::win32 {

// One decoded picture; it owns its bitmap. Empty: no picture, which draws nothing.
class Picture {
 public:
  Picture() = default;
  Picture(HBITMAP bitmap, int width, int height, int pixelsPerLayoutPixel);
  Picture(Picture&& other) noexcept;
  Picture& operator=(Picture&& other) noexcept;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture();

  bool empty() const { return bitmap_ == nullptr; }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return width_; }    // in the screen's pixels
  int height() const { return height_; }  // in the screen's pixels
  // The screen pixels the picture has to one layout pixel, between 1 and the screen's ratio: one
  // decoded for a place of ratio times its size is drawn pixel for pixel.
  int pixelsPerLayoutPixel() const { return ratio_; }

 private:
  HBITMAP bitmap_ = nullptr;
  int width_ = 0, height_ = 0, ratio_ = 1;
};

// The picture for a place of `place` layout pixels on a screen of `ratio` (toolkit.h, PixelRatio):
// at most place × ratio in each direction; one that declares a larger size is decoded scaled down
// to it (WIC's scaler on the decoder's frame, so the full-size picture is never held); a place
// without area keeps the picture's own size. Bytes that are no picture, and a picture whose header
// declares more than kMaxPicturePixels (refused before any pixel is decoded), give the empty
// picture. A refusal, and a picture whose header was read but whose pixels were not, go to the log
// (platform/log.h) with `what` (the control's name, or the empty text).
Picture DecodePicture(std::string_view bytes, Size place, int ratio, std::string_view what = {});

// A picture of its own with the same pixels, size and pixels-per-layout-pixel: a picture decoded
// ahead is kept by whoever prepared it, and each image list it is added to holds a copy.
Picture CopyPicture(const Picture& picture);

// Each picture decoded as DecodePicture does, in the same order; the calling thread and one more
// share the work picture by picture.
std::vector<Picture> DecodePictures(const std::vector<std::string>& pictures, Size place, int ratio);

// Draws `picture` over `place` (in the device's pixels) with its alpha: pixel for pixel when the
// sizes agree, otherwise stretched with a smooth filter. Draws nothing for the empty picture.
void DrawPicture(HDC dc, const Picture& picture, const RECT& place);

}  // namespace talvane::win32
