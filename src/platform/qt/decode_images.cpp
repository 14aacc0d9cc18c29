#include "internal/decode_images.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <mutex>
#include <string>

#include "platform/log.h"
#include "platform/toolkit.h"
#include "platform/two_threads.h"

namespace talvane::qt {
namespace {

// Qt's own ceiling on one picture's memory, for a reader that cannot tell a picture's size before
// it decodes it: the same 64 MiB that kMaxPicturePixels stands for at four bytes a pixel. (Qt's
// default is twice that.) It holds for every reader of the process, so it is set once, before the
// first decoding.
constexpr int kAllocationLimitMiB = static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024));

void SetAllocationLimitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { QImageReader::setAllocationLimit(kAllocationLimitMiB); });
}

std::string Where(std::string_view what) { return what.empty() ? std::string() : " for " + std::string(what); }

std::string SizeText(QSize size) { return std::to_string(size.width()) + " x " + std::to_string(size.height()); }

}  // namespace

QImage DecodeImage(std::string_view bytes, QSize shown, std::string_view what, QImage spare) {
  if (bytes.empty()) return QImage();
  SetAllocationLimitOnce();
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The header's size, read before any pixel: formats whose readers cannot tell it are held to the
  // allocation limit instead.
  const QSize declared = reader.size();
  if (declared.isValid() && static_cast<long long>(declared.width()) * declared.height() > kMaxPicturePixels) {
    LogLine("picture: refused" + Where(what) + ", its header declares " + SizeText(declared) +
            " pixels, more than the " + std::to_string(kMaxPicturePixels) + " (4096 x 4096) a picture may have");
    return QImage();
  }
  const bool bounded = shown.width() > 0 && shown.height() > 0;
  const QSize kept = declared.isValid() && bounded ? declared.boundedTo(shown) : declared;
  if (kept != declared) reader.setScaledSize(kept);
  // A picture shared with another holder would be copied before the reader could write into it.
  if (!spare.isDetached()) spare = QImage();
  if (!reader.read(&spare)) {
    // Bytes that are no picture at all are the caller's to judge (a cache may hold anything); a
    // picture whose header was read yet whose pixels were not is worth a line.
    if (declared.isValid())
      LogLine("picture: not decoded" + Where(what) + " (" + SizeText(declared) +
              " declared): " + reader.errorString().toStdString());
    return QImage();
  }
  // A reader that could not tell the size first has decoded the whole picture; only the shown
  // size of it is kept.
  if (bounded && (spare.width() > shown.width() || spare.height() > shown.height()))
    return spare.scaled(spare.size().boundedTo(shown), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return spare;
}

QImage DecodeForScreen(std::string_view bytes, QSize place, int ratio, std::string_view what, QImage spare) {
  ratio = std::max(ratio, 1);
  const bool bounded = place.width() > 0 && place.height() > 0;
  QImage image = DecodeImage(bytes, bounded ? place * ratio : place, what, std::move(spare));
  if (image.isNull() || !bounded) return image;
  // A picture larger than the place holds more than one pixel for each of the place's.
  const double over = std::max(static_cast<double>(image.width()) / place.width(),
                               static_cast<double>(image.height()) / place.height());
  image.setDevicePixelRatio(std::clamp(over, 1.0, static_cast<double>(ratio)));
  return image;
}

std::vector<QImage> DecodeImages(const std::vector<std::string>& pictures, QSize place, int ratio,
                                 std::vector<QImage> spares) {
  spares.resize(pictures.size());
  std::vector<QImage> images(pictures.size());
  ForEachOnTwoThreads(pictures.size(), [&](size_t i) {
    images[i] = DecodeForScreen(pictures[i], place, ratio, {}, std::move(spares[i]));
  });
  return images;
}

}  // namespace talvane::qt
