#pragma once
// The marker text functions every format of the program is cut apart with.
//
// A text is a GBK byte string. Positions are 1-based byte positions and −1 means "no match".
// Scans move one character at a time: a byte of 0x80 or above begins a two-byte character, any
// other byte is a character of its own, and a match is only looked for where a character begins.
// Where a function ignores letter case, only the ASCII letters are folded.
//
// Mind the two case defaults: TextBetween ignores case unless told to match it, while FindText,
// FindLastText, TextLeftOf, TextRightOf and ReplaceAll match case unless told to ignore it.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace talvane {

// Position of the first match at or after `start` (1 or less: the beginning), or −1.
// An empty pattern gives 1 while anything is left to search.
int FindText(std::string_view text, std::string_view pattern, int start = 1, bool ignoreCase = false);

// Position of the last match in the whole text (matches may overlap), or −1.
int FindLastText(std::string_view text, std::string_view pattern, bool ignoreCase = false);

// The bytes strictly between the first opening marker at or after `start` and the first closing
// marker after it, or the empty text when either is missing. "#引号" in a marker stands for '"'.
std::string TextBetween(std::string_view text, std::string_view opening, std::string_view closing, int start = 1,
                        bool matchCase = false);

// The bytes before the first match at or after `start`, counted from the beginning of the text.
std::string TextLeftOf(std::string_view text, std::string_view marker, int start = 1, bool ignoreCase = false);

// The bytes after the last match; empty when the marker is missing or ends the text.
std::string TextRightOf(std::string_view text, std::string_view marker, bool ignoreCase = false);

// Elements between separators (case counts). An empty element between two separators is kept; the
// bytes after the last separator become an element only when they are not empty.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// Every non-overlapping match replaced, scanning from the start; replacements are never searched.
std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement,
                       bool ignoreCase = false);

// The texts one after another.
std::string JoinText(std::initializer_list<std::string_view> parts);
template <typename... Parts>
std::string JoinText(const Parts&... parts) {
  return JoinText({std::string_view(parts)...});
}

// 0 when both texts hold the same bytes, else the sign of the first differing unsigned byte (a
// prefix sorts first). Every "equals" of the program is SameText(...) == 0.
int SameText(std::string_view a, std::string_view b);

// Whether both texts are the same with ASCII letter case ignored (the bytes of two-byte characters
// compare exactly).
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace talvane
