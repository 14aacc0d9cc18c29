#include "internal/decode_images.h"

#include <atomic>
#include <thread>

namespace talvane::qt {

QImage DecodeImage(std::string_view bytes) {
  QImage image;
  if (!bytes.empty()) image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  return image;
}

std::vector<QImage> DecodeImages(const std::vector<std::string>& pictures) {
  std::vector<QImage> images(pictures.size());
  std::atomic<size_t> next = 0;
  auto decode = [&] {
    for (size_t i = next++; i < pictures.size(); i = next++) images[i] = DecodeImage(pictures[i]);
  };
  if (pictures.size() < 2 || std::thread::hardware_concurrency() < 2) {
    decode();
    return images;
  }
  std::thread helper(decode);
  decode();
  helper.join();
  return images;
}

}  // namespace talvane::qt
