#include "internal/decode_images.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "platform/two_threads.h"

namespace talvane::qt {

QImage DecodeImage(std::string_view bytes, QImage spare) {
  if (bytes.empty()) return QImage();
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  // A picture shared with another holder would be copied before the reader could write into it.
  if (!spare.isDetached()) spare = QImage();
  if (!QImageReader(&buffer).read(&spare)) return QImage();
  return spare;
}

std::vector<QImage> DecodeImages(const std::vector<std::string>& pictures, std::vector<QImage> spares) {
  spares.resize(pictures.size());
  std::vector<QImage> images(pictures.size());
  ForEachOnTwoThreads(pictures.size(), [&](size_t i) { images[i] = DecodeImage(pictures[i], std::move(spares[i])); });
  return images;
}

}  // namespace talvane::qt
