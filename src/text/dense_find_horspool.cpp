// DenseFind as a Boyer-Moore-Horspool search (Windows, whose C library has no memmem).
#include <functional>
#include <string_view>

#include "text/dense_find.h"

namespace talvane {

const char* DenseFind(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize) {
  if (patternSize == 0) return text;
  if (patternSize > textSize) return nullptr;
  const std::boyer_moore_horspool_searcher search(pattern, pattern + patternSize);
  const auto [at, end] = search(text, text + textSize);
  return at == text + textSize ? nullptr : at;
}

}  // namespace talvane
