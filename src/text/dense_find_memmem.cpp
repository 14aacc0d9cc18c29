// DenseFind and FindByte through the C library's memmem and memchr (Linux).
#include <string.h>

#include "text/dense_find.h"

namespace talvane {

const char* DenseFind(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize) {
  return static_cast<const char*>(::memmem(text, textSize, pattern, patternSize));
}

const char* FindByte(const char* text, std::size_t textSize, char byte) {
  return static_cast<const char*>(::memchr(text, byte, textSize));
}

}  // namespace talvane
