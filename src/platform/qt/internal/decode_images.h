#pragma once
// Pictures from their bytes. Decoding needs no UI thread: any thread may decode, and a page of
// pictures is decoded on two threads at once.

#include <QImage>
#include <string>
#include <string_view>
#include <vector>

namespace talvane::qt {

// Bytes that are no picture give the null image, which paints nothing. A picture that is `spare`
// (one nobody else holds) lends its memory when the new one has its size and format.
QImage DecodeImage(std::string_view bytes, QImage spare = QImage());

// Each picture decoded as DecodeImage does, in the same order, the i-th into the memory of the
// i-th spare where there is one. The calling thread and one more share the work picture by picture, so a core that is
// busy elsewhere holds back only what it has taken.
std::vector<QImage> DecodeImages(const std::vector<std::string>& pictures, std::vector<QImage> spares = {});

}  // namespace talvane::qt
