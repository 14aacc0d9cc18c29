#pragma once
// Conversions between the core's GBK texts and the encodings at the program's edges.

#include <string>
#include <string_view>
#include <vector>

namespace talvane {

// UTF-8 bytes to GBK, as code page 936 converts: a character GBK lacks becomes '?', and so does a
// malformed UTF-8 sequence.
std::string Utf8ToGbk(std::string_view utf8);

// GBK bytes to UTF-8 (for the terminal, file names and the toolkit); a byte sequence that is not
// GBK becomes U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// The code points of UTF-8 bytes; a malformed sequence gives U+FFFD for its first byte.
std::vector<char32_t> Utf8CodePoints(std::string_view utf8);

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace talvane
