// DenseFind and FindByte as vector scans of our own (Windows): its C library has no memmem, and its
// memchr (msvcrt's, under Wine a loop over single bytes) reads a page several times slower than
// Linux's. Every x86-64 processor has SSE2; one that has AVX2 takes 32 bytes a step, as the C
// library of Linux does.
#include <emmintrin.h>

#include "text/dense_find.h"
#include "text/dense_find_vector.h"

namespace talvane {
namespace {

struct Sse2 {
  using Vector = __m128i;
  static constexpr std::size_t kWidth = 16;
  static Vector Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
  static Vector Splat(char c) { return _mm_set1_epi8(c); }
  static Vector Equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
  static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static unsigned Mask(Vector v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
};

}  // namespace

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

const char* DenseFindSse2(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize) {
  return vector_scan::Find<Sse2>(text, textSize, pattern, patternSize);
}

const char* FindByteSse2(const char* text, std::size_t textSize, char byte) {
  return vector_scan::FindByte<Sse2>(text, textSize, byte);
}

const char* DenseFind(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize) {
  return HasAvx2() ? DenseFindAvx2(text, textSize, pattern, patternSize)
                   : DenseFindSse2(text, textSize, pattern, patternSize);
}

const char* FindByte(const char* text, std::size_t textSize, char byte) {
  return HasAvx2() ? FindByteAvx2(text, textSize, byte) : FindByteSse2(text, textSize, byte);
}

}  // namespace talvane
