#include "packs/catalogue_index.h"

#include <algorithm>

#include "remote/catalogue.h"

namespace talvane {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The record number written from `from` up to the byte that is not a digit, when it is one the
// markers could spell ("<n-" and "-n>" use the plain decimal, no leading zero) and the index
// keeps; else 0. `end` is set to the first byte after the digits.
int MarkerNumber(std::string_view text, std::size_t from, std::size_t& end) {
  end = from;
  int number = 0;
  while (end < text.size() && IsDigit(text[end])) {
    if (number > kMostPackRecords) return 0;  // keeps reading would only overflow
    number = number * 10 + (text[end] - '0');
    ++end;
  }
  if (end == from || text[from] == '0' || number > kMostPackRecords) return 0;
  return number;
}

}  // namespace

CatalogueIndex::CatalogueIndex(std::string_view section)
    : section_(section),
      count_(CatalogueRecordCount(section)),
      openEnd_(static_cast<std::size_t>(kMostPackRecords) + 1, kNone),
      closes_(static_cast<std::size_t>(kMostPackRecords) + 1) {
  // Markers are looked for only where a character begins, as the marker rules do: a byte of 0x80
  // or above begins a two-byte character whose second byte is never a marker's start.
  for (std::size_t i = 0; i < section.size(); i += static_cast<unsigned char>(section[i]) >= 0x80 ? 2 : 1) {
    const char c = section[i];
    if (c != '<' && c != '-') continue;
    std::size_t end = 0;
    const int n = MarkerNumber(section, i + 1, end);
    if (n == 0 || end >= section.size()) continue;
    const auto slot = static_cast<std::size_t>(n);
    if (c == '<' && section[end] == '-') {
      if (openEnd_[slot] == kNone) openEnd_[slot] = end + 1;
    } else if (c == '-' && section[end] == '>') {
      closes_[slot].push_back(i);
    }
  }
  for (int n = kMostPackRecords; n >= 1; --n) {
    const auto slot = static_cast<std::size_t>(n);
    if (openEnd_[slot] == kNone) continue;
    const std::vector<std::size_t>& c = closes_[slot];
    if (std::lower_bound(c.begin(), c.end(), openEnd_[slot]) == c.end()) continue;
    highest_ = n;
    break;
  }
}

std::string_view CatalogueIndex::Record(int n) const {
  if (n < 1 || n > kMostPackRecords) return {};
  const auto slot = static_cast<std::size_t>(n);
  const std::size_t begin = openEnd_[slot];
  if (begin == kNone) return {};
  // The record ends at the first of its closing markers that starts after its opening marker.
  const std::vector<std::size_t>& c = closes_[slot];
  const auto close = std::lower_bound(c.begin(), c.end(), begin);
  if (close == c.end()) return {};
  return section_.substr(begin, *close - begin);
}

int CatalogueIndex::ListLength() const { return std::clamp(count_, 0, highest_); }

}  // namespace talvane
