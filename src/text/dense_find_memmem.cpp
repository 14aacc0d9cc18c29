// DenseFind through the C library's memmem (Linux).
#include <string.h>

#include "text/dense_find.h"

namespace talvane {

const char* DenseFind(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize) {
  return static_cast<const char*>(::memmem(text, textSize, pattern, patternSize));
}

}  // namespace talvane
