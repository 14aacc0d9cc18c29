#pragma once
// A search for bytes whose speed does not depend on how common any byte of them is: for texts
// where the pattern's first byte is everywhere (a "<" on a web page); and the search for one byte.

#include <cstddef>

namespace talvane {

// The first place in [text, text + textSize) where the pattern occurs, or nullptr. On Linux the C
// library's memmem (its two-way search); on Windows, which has none, a vector scan of our own (SSE2,
// or AVX2 where the processor has it).
const char* DenseFind(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize);

// The first place in [text, text + textSize) holding the byte, or nullptr, at memory speed: the C
// library's memchr on Linux, a vector scan of our own on Windows.
const char* FindByte(const char* text, std::size_t textSize, char byte);

}  // namespace talvane
