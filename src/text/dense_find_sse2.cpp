// DenseFind and FindByte as SSE2 scans of our own (Windows): its C library has no memmem, and its
// memchr (msvcrt's, under Wine a loop over single bytes) reads a page several times slower than
// Linux's. Every x86-64 processor has SSE2.
#include <emmintrin.h>

#include <cstring>

#include "text/dense_find.h"

namespace talvane {
namespace {

__m128i Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
unsigned Mask(__m128i equal) { return static_cast<unsigned>(_mm_movemask_epi8(equal)); }

}  // namespace

// Offsets whose byte equals the pattern's first, and whose bytes at the pattern's middle and end
// equal its own there, are found sixteen at a time; only those are compared whole. Few offsets of
// a web page or of Chinese text pass that filter however common each of the bytes is.
const char* DenseFind(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize) {
  if (patternSize == 0) return text;
  if (patternSize > textSize) return nullptr;
  const std::size_t n = patternSize, last = textSize - n;  // the last offset where the pattern fits
  const std::size_t middle = n / 2;
  const __m128i first = _mm_set1_epi8(pattern[0]), mid = _mm_set1_epi8(pattern[middle]),
                end = _mm_set1_epi8(pattern[n - 1]);
  const auto candidates = [&](std::size_t at) {
    const __m128i ends =
        _mm_and_si128(_mm_cmpeq_epi8(Load(text + at), first), _mm_cmpeq_epi8(Load(text + at + n - 1), end));
    return _mm_and_si128(ends, _mm_cmpeq_epi8(Load(text + at + middle), mid));
  };
  std::size_t i = 0;
  while (i + 15 <= last) {
    // Thirty-two offsets at a time while none passes.
    if (i + 31 <= last && Mask(_mm_or_si128(candidates(i), candidates(i + 16))) == 0) {
      i += 32;
      continue;
    }
    for (unsigned mask = Mask(candidates(i)); mask != 0; mask &= mask - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (std::memcmp(text + at, pattern, n) == 0) return text + at;
    }
    i += 16;
  }
  for (; i <= last; ++i) {
    if (text[i] == pattern[0] && std::memcmp(text + i, pattern, n) == 0) return text + i;
  }
  return nullptr;
}

const char* FindByte(const char* text, std::size_t textSize, char byte) {
  const __m128i wanted = _mm_set1_epi8(byte);
  std::size_t i = 0;
  // Sixty-four bytes a turn while none of them is the byte; the turn that holds it is left to the
  // loop of sixteen, which says where.
  for (; i + 64 <= textSize; i += 64) {
    const __m128i a = _mm_cmpeq_epi8(Load(text + i), wanted), b = _mm_cmpeq_epi8(Load(text + i + 16), wanted);
    const __m128i c = _mm_cmpeq_epi8(Load(text + i + 32), wanted), d = _mm_cmpeq_epi8(Load(text + i + 48), wanted);
    if (Mask(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) break;
  }
  for (; i + 16 <= textSize; i += 16) {
    if (const unsigned mask = Mask(_mm_cmpeq_epi8(Load(text + i), wanted)); mask != 0) {
      return text + i + __builtin_ctz(mask);
    }
  }
  for (; i < textSize; ++i) {
    if (text[i] == byte) return text + i;
  }
  return nullptr;
}

}  // namespace talvane
