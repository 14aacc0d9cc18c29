#pragma once
// Pictures from their bytes, kept at the size they are shown at (toolkit.h, Pictures). Decoding
// needs no UI thread: any thread may decode, and a page of pictures is decoded on two threads at
// once.

#include <QImage>
#include <QSize>
#include <string>
#include <string_view>
#include <vector>

namespace talvane::qt {

// The picture at most `shown` in each direction: one that declares a larger size is decoded
// scaled down to it (JPEG and PNG shrink while they decode, so the full-size picture is never
// held); a `shown` without area keeps the picture's own size. Bytes that are no picture, and a
// picture whose header declares more than kMaxPicturePixels (refused before it is decoded), give
// the null image, which paints nothing. A refusal, and a picture whose header was read but whose
// pixels were not, go to the log with `what` (the control's name, or the empty text) to tell what
// the picture was for. A picture that is `spare` (one nobody else holds) lends its memory when the
// new one has its size and format.
QImage DecodeImage(std::string_view bytes, QSize shown, std::string_view what = {}, QImage spare = QImage());

// The picture for a place of `place` layout pixels on a screen of `ratio` (toolkit.h,
// PixelRatio): decoded as DecodeImage does for `place` times `ratio`, and marked with the pixels
// it has to one layout pixel (between 1 and `ratio`), so that one drawn at its own size covers the
// place and one drawn at `ratio` times the place's size is drawn pixel for pixel.
QImage DecodeForScreen(std::string_view bytes, QSize place, int ratio, std::string_view what = {},
                       QImage spare = QImage());

// Each picture decoded as DecodeForScreen does, in the same order, the i-th into the memory of the
// i-th spare where there is one. The calling thread and one more share the work picture by
// picture, so a core that is busy elsewhere holds back only what it has taken.
std::vector<QImage> DecodeImages(const std::vector<std::string>& pictures, QSize place, int ratio,
                                 std::vector<QImage> spares = {});

}  // namespace talvane::qt
