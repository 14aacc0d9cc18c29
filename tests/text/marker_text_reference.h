#pragma once
// Character-by-character forms of the marker text functions, written for clarity rather than speed.
// The tests and the fuzz target hold the fast functions to them.

#include <string>
#include <string_view>
#include <vector>

namespace talvane::reference {

inline unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }

// Walks the text's characters from `at`: ASCII letters match without case when asked, the two
// bytes of a two-byte character always exactly.
inline bool MatchesAt(std::string_view text, std::string_view pattern, size_t at, bool ignoreCase) {
  if (pattern.size() > text.size() - at) return false;
  bool trail = false;
  for (size_t k = 0; k < pattern.size(); ++k) {
    unsigned char a = static_cast<unsigned char>(text[at + k]), b = static_cast<unsigned char>(pattern[k]);
    const bool fold = ignoreCase && !trail && a < 0x80;
    if (fold ? Fold(a) != Fold(b) : a != b) return false;
    trail = !trail && a >= 0x80;
  }
  return true;
}

// Every character boundary from `from`, in order; a lead byte that ends the text ends the scan.
inline std::vector<size_t> Boundaries(std::string_view text, size_t from) {
  std::vector<size_t> out;
  for (size_t i = from; i < text.size();) {
    const bool lead = static_cast<unsigned char>(text[i]) >= 0x80;
    if (lead && i + 1 == text.size()) break;
    out.push_back(i);
    i += lead ? 2 : 1;
  }
  return out;
}

inline int FindText(std::string_view text, std::string_view pattern, int start = 1, bool ignoreCase = false) {
  const size_t from = start <= 1 ? 0 : static_cast<size_t>(start - 1);
  if (from >= text.size()) return -1;
  if (pattern.empty()) return 1;
  for (size_t i : Boundaries(text, from)) {
    if (MatchesAt(text, pattern, i, ignoreCase)) return static_cast<int>(i + 1);
  }
  return -1;
}

inline int FindLastText(std::string_view text, std::string_view pattern, bool ignoreCase = false) {
  if (text.empty()) return -1;
  if (pattern.empty()) return 1;
  int last = -1;
  for (size_t i : Boundaries(text, 0)) {
    if (MatchesAt(text, pattern, i, ignoreCase)) last = static_cast<int>(i + 1);
  }
  return last;
}

inline std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement,
                              bool ignoreCase = false) {
  if (text.empty() || pattern.empty()) return std::string(text);
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const bool lead = static_cast<unsigned char>(text[i]) >= 0x80;
    if (!(lead && i + 1 == text.size()) && MatchesAt(text, pattern, i, ignoreCase)) {
      out.append(replacement);
      i += pattern.size();
      continue;
    }
    const size_t width = lead && i + 1 < text.size() ? 2 : 1;
    out.append(text.substr(i, width));
    i += width;
  }
  return out;
}

inline std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  if (separator.empty()) return {std::string(text)};
  size_t begin = 0, i = 0;
  while (i < text.size()) {
    const bool lead = static_cast<unsigned char>(text[i]) >= 0x80;
    if (!(lead && i + 1 == text.size()) && MatchesAt(text, separator, i, false)) {
      out.emplace_back(text.substr(begin, i - begin));
      i += separator.size();
      begin = i;
      continue;
    }
    i += lead ? 2 : 1;
  }
  if (begin < text.size()) out.emplace_back(text.substr(begin));
  return out;
}

}  // namespace talvane::reference
