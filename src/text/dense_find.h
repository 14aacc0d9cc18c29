#pragma once
// A search for bytes whose speed does not depend on how common any byte of them is: for texts
// where the pattern's first byte is everywhere (a "<" on a web page).

#include <cstddef>

namespace talvane {

// The first place in [text, text + textSize) where the pattern occurs, or nullptr. On Linux the C
// library's memmem (its two-way search); on Windows, which has none, a Boyer-Moore-Horspool search.
const char* DenseFind(const char* text, std::size_t textSize, const char* pattern, std::size_t patternSize);

}  // namespace talvane
