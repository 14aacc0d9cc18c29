#pragma once
// The two vector scans behind DenseFind and FindByte on Windows, written once over a vector of
// either width: V gives its width (kWidth) and its Load, Splat, Equal, And, Or and Mask. Each width
// is compiled in a file of its own (dense_find_sse2.cpp, dense_find_avx2.cpp with AVX2 switched
// on), and DenseFind picks the widest the processor runs.

#include <cstddef>
#include <cstring>

namespace talvane {

// The scans of each width, whatever the processor: DenseFind and FindByte choose among them.
const char* DenseFindSse2(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize);
const char* FindByteSse2(const char* text, std::size_t textSize, char byte);
const char* DenseFindAvx2(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize);
const char* FindByteAvx2(const char* text, std::size_t textSize, char byte);
// Whether the processor runs AVX2 (and the system keeps its registers), asked once.
bool HasAvx2();

namespace vector_scan {

// Offsets whose byte equals the pattern's first, and whose bytes at the pattern's middle and end
// equal its own there, are found a vector at a time; only those are compared whole. Few offsets of
// a web page or of Chinese text pass that filter however common each of the bytes is.
template <typename V>
inline const char* Find(const char* text, std::size_t textSize, const char* pattern, std::size_t n) {
  if (n == 0) return text;
  if (n > textSize) return nullptr;
  constexpr std::size_t w = V::kWidth;
  const std::size_t last = textSize - n;  // the last offset where the pattern fits
  const std::size_t middle = n / 2;
  const typename V::Vector first = V::Splat(pattern[0]), mid = V::Splat(pattern[middle]),
                           end = V::Splat(pattern[n - 1]);
  const auto candidates = [&](std::size_t at) {
    const typename V::Vector ends =
        V::And(V::Equal(V::Load(text + at), first), V::Equal(V::Load(text + at + n - 1), end));
    return V::And(ends, V::Equal(V::Load(text + at + middle), mid));
  };
  std::size_t i = 0;
  while (i + w - 1 <= last) {
    // Two vectors of offsets at a time while none passes.
    if (i + 2 * w - 1 <= last && V::Mask(V::Or(candidates(i), candidates(i + w))) == 0) {
      i += 2 * w;
      continue;
    }
    for (unsigned mask = V::Mask(candidates(i)); mask != 0; mask &= mask - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (std::memcmp(text + at, pattern, n) == 0) return text + at;
    }
    i += w;
  }
  for (; i <= last; ++i) {
    if (text[i] == pattern[0] && std::memcmp(text + i, pattern, n) == 0) return text + i;
  }
  return nullptr;
}

template <typename V>
inline const char* FindByte(const char* text, std::size_t textSize, char byte) {
  constexpr std::size_t w = V::kWidth;
  const typename V::Vector wanted = V::Splat(byte);
  std::size_t i = 0;
  // The first vector alone: a byte that is common (a GBK lead byte in Chinese text) is mostly there.
  if (w <= textSize) {
    if (const unsigned mask = V::Mask(V::Equal(V::Load(text), wanted)); mask != 0) return text + __builtin_ctz(mask);
    i = w;
  }
  // Four vectors a turn while none of them holds the byte; the turn that holds it is left to the
  // loop of one, which says where.
  for (; i + 4 * w <= textSize; i += 4 * w) {
    const typename V::Vector a = V::Equal(V::Load(text + i), wanted), b = V::Equal(V::Load(text + i + w), wanted);
    const typename V::Vector c = V::Equal(V::Load(text + i + 2 * w), wanted),
                             d = V::Equal(V::Load(text + i + 3 * w), wanted);
    if (V::Mask(V::Or(V::Or(a, b), V::Or(c, d))) != 0) break;
  }
  for (; i + w <= textSize; i += w) {
    if (const unsigned mask = V::Mask(V::Equal(V::Load(text + i), wanted)); mask != 0) {
      return text + i + __builtin_ctz(mask);
    }
  }
  for (; i < textSize; ++i) {
    if (text[i] == byte) return text + i;
  }
  return nullptr;
}

}  // namespace vector_scan
}  // namespace talvane
