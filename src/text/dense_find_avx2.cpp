// The AVX2 width of the vector scans (dense_find_vector.h); this file alone is compiled with AVX2
// switched on, and DenseFind calls it only on a processor that runs it.
#include <immintrin.h>

#include "text/dense_find_vector.h"

namespace talvane {
namespace {

struct Avx2 {
  using Vector = __m256i;
  static constexpr std::size_t kWidth = 32;
  static Vector Load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
  static Vector Splat(char c) { return _mm256_set1_epi8(c); }
  static Vector Equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
  static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  static unsigned Mask(Vector v) { return static_cast<unsigned>(_mm256_movemask_epi8(v)); }
};

}  // namespace

const char* DenseFindAvx2(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize) {
  return vector_scan::Find<Avx2>(text, textSize, pattern, patternSize);
}

const char* FindByteAvx2(const char* text, std::size_t textSize, char byte) {
  return vector_scan::FindByte<Avx2>(text, textSize, byte);
}

}  // namespace talvane
