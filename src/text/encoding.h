#pragma once
// Conversions between the core's GBK texts and the encodings at the program's edges.

#include <string>
#include <string_view>
#include <vector>

namespace talvane {

// Whether every byte is ASCII, which reads the same in GBK and in UTF-8: paths, numbers and keys
// need no conversion at all.
bool IsAsciiText(std::string_view text);

// UTF-8 bytes to GBK, as code page 936 converts: a character GBK lacks becomes '?', and so does a
// malformed UTF-8 sequence.
std::string Utf8ToGbk(std::string_view utf8);

// GBK bytes to UTF-8 (for the terminal, file names and the toolkit); a byte sequence that is not
// GBK becomes U+FFFD. A byte from 0x81 to 0xFE followed by one from 0x40 up is taken as one
// character, mapped or not.
//
// The two are made by the system's own converter: iconv's CP936 on Linux, code page 936 on
// Windows. The two tables agree but for a few sequences, where each system keeps its own.
std::string GbkToUtf8(std::string_view gbk);

// The code points of UTF-8 bytes; a malformed sequence gives U+FFFD for its first byte.
std::vector<char32_t> Utf8CodePoints(std::string_view utf8);

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace talvane
