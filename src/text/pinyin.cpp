#include "text/pinyin.h"

#include <algorithm>
#include <string>

#include "text/encoding.h"
#include "text/pinyin_data.h"

namespace talvane {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsAsciiAlnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The query in lower case without its spaces and apostrophes; empty when it holds anything else.
std::string FoldedQuery(std::string_view query) {
  std::string folded;
  for (char c : query) {
    if (c == ' ' || c == '\'') continue;
    if (!IsAsciiAlnum(static_cast<unsigned char>(c))) return {};
    folded += Lower(c);
  }
  return folded;
}

// How a character may be typed: its readings, or itself for an ASCII letter or digit.
std::vector<std::string> Spellings(char32_t character) {
  if (IsAsciiAlnum(character)) return {std::string(1, Lower(static_cast<char>(character)))};
  std::vector<std::string> spellings;
  for (std::string_view reading : PinyinReadings(character)) spellings.emplace_back(reading);
  return spellings;
}

}  // namespace

std::vector<std::string_view> PinyinReadings(char32_t character) {
  using namespace pinyin_data;
  if (character > 0xFFFF) return {};
  const char16_t* end = kCharacters + kCharacterCount;
  const char16_t* found = std::lower_bound(kCharacters, end, static_cast<char16_t>(character));
  if (found == end || *found != character) return {};
  const size_t i = static_cast<size_t>(found - kCharacters);
  std::vector<std::string_view> readings;
  for (std::uint32_t r = kFirstReading[i]; r < kFirstReading[i + 1]; ++r) readings.push_back(kSyllables[kReadings[r]]);
  return readings;
}

bool SpellsInPinyin(std::string_view text, std::string_view query) {
  const std::string q = FoldedQuery(query);
  if (q.empty()) return false;
  std::vector<std::vector<std::string>> spellings;
  for (char32_t c : Utf8CodePoints(GbkToUtf8(text))) spellings.push_back(Spellings(c));
  // reached[p]: the first p letters of the query spell the characters from the run's start up to
  // the one before the current.
  for (size_t start = 0; start < spellings.size(); ++start) {
    std::vector<bool> reached(q.size() + 1, false);
    reached[0] = true;
    for (size_t c = start; c < spellings.size(); ++c) {
      std::vector<bool> next(q.size() + 1, false);
      bool any = false;
      for (size_t p = 0; p < q.size(); ++p) {
        if (!reached[p]) continue;
        for (const std::string& s : spellings[c]) {
          // Each letter further that the reading's beginning matches.
          for (size_t k = 0; k < s.size() && p + k < q.size(); ++k) {
            const bool same = q[p + k] == s[k] || (s[k] == 'v' && q[p + k] == 'u');
            if (!same) break;
            next[p + k + 1] = any = true;
          }
        }
      }
      if (next[q.size()]) return true;
      if (!any) break;
      reached = std::move(next);
    }
  }
  return false;
}

}  // namespace talvane
