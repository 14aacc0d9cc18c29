#include "text/marker_text.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/dense_find.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {

using Size = std::string_view::size_type;
constexpr Size kNone = std::string_view::npos;

bool IsLead(unsigned char byte) { return byte >= 0x80; }
bool IsAsciiLetter(unsigned char byte) { return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'; }
unsigned char Fold(unsigned char byte) { return IsAsciiLetter(byte) ? (byte | 0x20) : byte; }

// Compares a pattern with the text at `text`, walking the text's characters: ASCII letters match
// without case, both bytes of a two-byte character must be equal.
bool EqualFolded(const char* text, const char* pattern, Size n) {
  for (Size i = 0; i < n;) {
    const auto t = static_cast<unsigned char>(text[i]);
    if (IsLead(t)) {
      if (text[i] != pattern[i] || (i + 1 < n && text[i + 1] != pattern[i + 1])) return false;
      i += 2;
      continue;
    }
    if (Fold(t) != Fold(static_cast<unsigned char>(pattern[i]))) return false;
    ++i;
  }
  return true;
}

// The first offset at or after `from` where `pattern` occurs. The pattern's first byte is looked for
// with FindByte, which reads a page at memory speed while that byte is rare; once the candidates it
// gives come close together (a "<" on a web page), the rest is left to DenseFind, whose speed does
// not depend on how common any byte is.
Size FindBytes(std::string_view text, std::string_view pattern, Size from) {
  if (from > text.size() || pattern.size() > text.size() - from) return kNone;
  const char* const data = text.data();
  const Size last = text.size() - pattern.size();  // the last offset where the pattern fits
  constexpr Size kMissesPerLook = 32, kDenseBytes = 32 * 32;
  Size pos = from, misses = 0, lookFrom = from;
  while (pos <= last) {
    const char* p = FindByte(data + pos, last - pos + 1, pattern[0]);
    if (!p) return kNone;
    const Size at = static_cast<Size>(p - data);
    if (std::memcmp(data + at, pattern.data(), pattern.size()) == 0) return at;
    pos = at + 1;
    if (++misses < kMissesPerLook) continue;
    if (pos - lookFrom < kDenseBytes) {
      const char* hit = DenseFind(data + pos, text.size() - pos, pattern.data(), pattern.size());
      return hit ? static_cast<Size>(hit - data) : kNone;
    }
    misses = 0;
    lookFrom = pos;
  }
  return kNone;
}

bool HasAsciiLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return IsAsciiLetter(static_cast<unsigned char>(c)); });
}

// Searches byte offsets of a text for a pattern and keeps only matches that begin a character.
//
// Character boundaries are decided without walking every byte: an ASCII byte always ends a character
// (alone, or as the second byte of a pair), so a candidate offset is a boundary exactly when the run
// of bytes >= 0x80 just before it, back to the last ASCII byte or the last known boundary, is even.
// The known boundary only moves forward, so a whole search stays linear while the raw byte search
// runs at the speed of the library's own find.
class BoundarySearch {
 public:
  BoundarySearch(std::string_view text, std::string_view pattern, Size from, bool ignoreCase)
      : text_(text), pattern_(pattern), boundary_(from), next_(from) {
    ignoreCase_ = ignoreCase && HasAsciiLetter(pattern);
    if (ignoreCase_) ChooseAnchor();
  }

  // Offset of the next match that begins a character, or kNone.
  Size Next() {
    for (;;) {
      const Size candidate = RawNext();
      if (candidate == kNone) return kNone;
      next_ = candidate + 1;
      if (!AtBoundary(candidate)) continue;
      // A lead byte with nothing after it is a cut-off character: the scan ends there.
      if (candidate + 1 == text_.size() && IsLead(static_cast<unsigned char>(text_[candidate]))) return kNone;
      return candidate;
    }
  }

  // Continues the scan at `offset`, which the caller treats as the beginning of a character.
  void ResumeAt(Size offset) {
    boundary_ = offset;
    next_ = offset;
  }

 private:
  bool AtBoundary(Size offset) {
    Size run = 0;
    Size i = offset;
    while (i > boundary_ && IsLead(static_cast<unsigned char>(text_[i - 1]))) {
      --i;
      ++run;
    }
    const bool boundary = run % 2 == 0;
    boundary_ = boundary ? offset : offset + 1;
    return boundary;
  }

  Size RawNext() {
    if (next_ >= text_.size() || pattern_.size() > text_.size() - next_) return kNone;
    if (!ignoreCase_) return FindBytes(text_, pattern_, next_);
    return FoldedNext();
  }

  // Case-insensitive search, anchored on the longest run of the pattern without letters (found with
  // the library's find) or, when every byte is a letter, on the rarer-looking letter in both cases.
  void ChooseAnchor() {
    Size bestStart = 0, bestLength = 0;
    for (Size i = 0; i < pattern_.size();) {
      if (IsAsciiLetter(static_cast<unsigned char>(pattern_[i]))) {
        ++i;
        continue;
      }
      Size j = i;
      while (j < pattern_.size() && !IsAsciiLetter(static_cast<unsigned char>(pattern_[j]))) ++j;
      if (j - i > bestLength) {
        bestStart = i;
        bestLength = j - i;
      }
      i = j;
    }
    if (bestLength > 0) {
      anchorOffset_ = bestStart;
      anchor_ = pattern_.substr(bestStart, bestLength);
      return;
    }
    // Letters ordered from rare to common in web pages and package lists.
    static constexpr std::string_view kRareFirst = "qjzxkvbywgpfmuchldrsnioate";
    Size bestRank = kNone;
    for (Size i = 0; i < pattern_.size(); ++i) {
      const Size rank = kRareFirst.find(static_cast<char>(Fold(static_cast<unsigned char>(pattern_[i]))));
      if (bestRank == kNone || rank < bestRank) {
        bestRank = rank;
        anchorOffset_ = i;
      }
    }
    letterLower_ = static_cast<char>(Fold(static_cast<unsigned char>(pattern_[anchorOffset_])));
    letterUpper_ = static_cast<char>(letterLower_ - 0x20);
  }

  Size FoldedNext() {
    const Size last = text_.size() - pattern_.size();  // last offset where the pattern fits
    if (pattern_.size() >= 2) {
      for (Size from = next_;;) {
        const Size candidate = PairCandidate(from, last);
        if (candidate == kNone) return kNone;
        if (EqualFolded(text_.data() + candidate, pattern_.data(), pattern_.size())) return candidate;
        from = candidate + 1;
      }
    }
    Size from = next_ + anchorOffset_;
    for (;;) {
      Size hit;
      if (!anchor_.empty()) {
        hit = FindBytes(text_, anchor_, from);
      } else {
        hit = NextLetter(from);
      }
      if (hit == kNone || hit - anchorOffset_ > last) return kNone;
      const Size candidate = hit - anchorOffset_;
      if (EqualFolded(text_.data() + candidate, pattern_.data(), pattern_.size())) return candidate;
      from = hit + 1;
    }
  }

  // The next offset from `from` to `last` whose byte and the byte a pattern's length further on
  // equal the pattern's first and last bytes (letters in either case): a filter that lets through
  // few offsets of a web page however common its bytes are, sixteen offsets at a time.
  Size PairCandidate(Size from, Size last) const {
    const Size n = pattern_.size();
    const char* d = text_.data();
    const auto folded = [](char c) { return IsAsciiLetter(static_cast<unsigned char>(c)); };
    const char first = folded(pattern_[0]) ? static_cast<char>(pattern_[0] | 0x20) : pattern_[0];
    const char end = folded(pattern_[n - 1]) ? static_cast<char>(pattern_[n - 1] | 0x20) : pattern_[n - 1];
    const char firstFold = folded(pattern_[0]) ? 0x20 : 0, endFold = folded(pattern_[n - 1]) ? 0x20 : 0;
    Size i = from;
#if defined(__SSE2__)
    const __m128i firstBytes = _mm_set1_epi8(first), endBytes = _mm_set1_epi8(end);
    const __m128i firstOr = _mm_set1_epi8(firstFold), endOr = _mm_set1_epi8(endFold);
    for (; i + 15 <= last; i += 16) {
      const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)), firstOr);
      const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + n - 1)), endOr);
      const int mask = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firstBytes), _mm_cmpeq_epi8(b, endBytes)));
      if (mask != 0) return i + static_cast<Size>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i <= last; ++i) {
      if (static_cast<char>(d[i] | firstFold) == first && static_cast<char>(d[i + n - 1] | endFold) == end) return i;
    }
    return kNone;
  }

  // The next offset holding the anchor letter in either case, from two leapfrogging FindByte scans.
  Size NextLetter(Size from) {
    if (from >= text_.size()) return kNone;
    if (!scanned_ || lowerAt_ < from) lowerAt_ = Memchr(letterLower_, from);
    if (!scanned_ || upperAt_ < from) upperAt_ = Memchr(letterUpper_, from);
    scanned_ = true;
    return std::min(lowerAt_, upperAt_);
  }

  Size Memchr(char c, Size from) const {
    const char* p = FindByte(text_.data() + from, text_.size() - from, c);
    return p ? static_cast<Size>(p - text_.data()) : kNone;
  }

  std::string_view text_;
  std::string_view pattern_;
  bool ignoreCase_ = false;
  Size boundary_;  // an offset known to begin a character, at or before every later candidate
  Size next_;      // the first offset not yet searched
  std::string_view anchor_;
  Size anchorOffset_ = 0;
  char letterLower_ = 0, letterUpper_ = 0;
  bool scanned_ = false;  // whether lowerAt_ and upperAt_ hold FindByte results
  Size lowerAt_ = kNone, upperAt_ = kNone;
};

Size StartOffset(int start) { return start <= 1 ? 0 : static_cast<Size>(start - 1); }

int Position(Size offset) { return offset == kNone ? -1 : static_cast<int>(offset + 1); }

// Width of the character that begins at `offset`, cut short at the end of the text.
Size CharWidth(std::string_view text, Size offset) {
  return IsLead(static_cast<unsigned char>(text[offset])) && offset + 1 < text.size() ? 2 : 1;
}

}  // namespace

int FindText(std::string_view text, std::string_view pattern, int start, bool ignoreCase) {
  const Size from = StartOffset(start);
  if (from >= text.size()) return -1;
  if (pattern.empty()) return 1;
  return Position(BoundarySearch(text, pattern, from, ignoreCase).Next());
}

int FindLastText(std::string_view text, std::string_view pattern, bool ignoreCase) {
  if (text.empty()) return -1;
  if (pattern.empty()) return 1;
  BoundarySearch search(text, pattern, 0, ignoreCase);
  Size last = kNone;
  for (Size hit = search.Next(); hit != kNone; hit = search.Next()) {
    last = hit;
    search.ResumeAt(hit + CharWidth(text, hit));
  }
  return Position(last);
}

std::string TextBetween(std::string_view text, std::string_view opening, std::string_view closing, int start,
                        bool matchCase) {
  const std::string& quoteName = GBK("#引号");
  const std::string open = ReplaceAll(opening, quoteName, "\"");
  const std::string close = ReplaceAll(closing, quoteName, "\"");
  int a = FindText(text, open, start, !matchCase);
  if (a == -1) return {};
  a += static_cast<int>(open.size());
  const int b = FindText(text, close, a, !matchCase);
  if (b == -1) return {};
  return std::string(text.substr(static_cast<Size>(a - 1), static_cast<Size>(b - a)));
}

std::string TextLeftOf(std::string_view text, std::string_view marker, int start, bool ignoreCase) {
  const int p = FindText(text, marker, start, ignoreCase);
  if (p == -1) return {};
  return std::string(text.substr(0, static_cast<Size>(p - 1)));
}

std::string TextRightOf(std::string_view text, std::string_view marker, bool ignoreCase) {
  const int p = FindLastText(text, marker, ignoreCase);
  if (p == -1) return {};
  const Size after = static_cast<Size>(p - 1) + marker.size();
  return after >= text.size() ? std::string() : std::string(text.substr(after));
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  if (separator.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  BoundarySearch search(text, separator, 0, false);
  Size begin = 0;
  for (Size hit = search.Next(); hit != kNone; hit = search.Next()) {
    parts.emplace_back(text.substr(begin, hit - begin));
    begin = hit + separator.size();
    search.ResumeAt(begin);
  }
  if (begin < text.size()) parts.emplace_back(text.substr(begin));
  return parts;
}

std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement, bool ignoreCase) {
  if (text.empty() || pattern.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  BoundarySearch search(text, pattern, 0, ignoreCase);
  Size copied = 0;
  for (Size hit = search.Next(); hit != kNone; hit = search.Next()) {
    out.append(text.substr(copied, hit - copied));
    out.append(replacement);
    copied = hit + pattern.size();
    search.ResumeAt(copied);
  }
  out.append(text.substr(copied));
  return out;
}

std::string JoinText(std::initializer_list<std::string_view> parts) {
  Size total = 0;
  for (auto part : parts) total += part.size();
  std::string out;
  out.reserve(total);
  for (auto part : parts) out.append(part);
  return out;
}

int SameText(std::string_view a, std::string_view b) {
  const Size common = std::min(a.size(), b.size());
  const int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  // Compared directly rather than as a search, which finds no match for a text that is half a
  // character: such a text is still the same as itself.
  if (a.size() != b.size()) return false;
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
  for (Size i = 0; i < a.size(); ++i) {
    if (static_cast<unsigned char>(a[i]) >= 0x80) {
      // A two-byte character compares exactly, its second byte too.
      if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1])) return false;
      ++i;
      continue;
    }
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace talvane
