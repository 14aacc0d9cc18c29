// DenseFind and FindByte as vector scans of our own (Windows): its C library has no memmem, and its
// memchr (msvcrt's, under Wine a loop over single bytes) reads a page several times slower than
// Linux's. Every x86-64 processor has SSE2; one that has AVX2 takes 32 bytes a step, as the C
// library of Linux does.
#include <emmintrin.h>

#include <atomic>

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

namespace {

// The widest scans the processor runs, chosen at the first call and kept, rather than asked at each
// call: the marker scans call FindByte once for every candidate byte, thousands of times a page.
// The first call of each picks; until then the pointers name the pickers, so that a scan made while
// the program's statics are still being made is served too.
using DenseScan = const char* (*)(const char*, std::size_t, const char*, std::size_t);
using ByteScan = const char* (*)(const char*, std::size_t, char);
const char* PickDenseScan(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize);
const char* PickByteScan(const char* text, std::size_t textSize, char byte);
std::atomic<DenseScan> gDenseScan{PickDenseScan};
std::atomic<ByteScan> gByteScan{PickByteScan};

const char* PickDenseScan(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize) {
  const DenseScan scan = HasAvx2() ? DenseFindAvx2 : DenseFindSse2;
  gDenseScan.store(scan, std::memory_order_relaxed);
  return scan(text, textSize, pattern, patternSize);
}

const char* PickByteScan(const char* text, std::size_t textSize, char byte) {
  const ByteScan scan = HasAvx2() ? FindByteAvx2 : FindByteSse2;
  gByteScan.store(scan, std::memory_order_relaxed);
  return scan(text, textSize, byte);
}

}  // namespace

const char* DenseFind(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize) {
  return gDenseScan.load(std::memory_order_relaxed)(text, textSize, pattern, patternSize);
}

const char* FindByte(const char* text, std::size_t textSize, char byte) {
  return gByteScan.load(std::memory_order_relaxed)(text, textSize, byte);
}

}  // namespace talvane
