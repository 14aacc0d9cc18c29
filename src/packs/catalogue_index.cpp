#include "packs/catalogue_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "remote/catalogue.h"

namespace talvane {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether none of eight bytes can matter to the scan: no '<', no '-', and no byte of 0x80 or
// above (which begins a two-byte character).
bool EightPlainBytes(const char* at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  std::uint64_t v;
  std::memcpy(&v, at, sizeof v);
  const auto hasZeroByte = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; };
  return (v & kHighs) == 0 && !hasZeroByte(v ^ (kOnes * '<')) && !hasZeroByte(v ^ (kOnes * '-'));
}

// The record number written from `from` up to the first byte that is not a digit, when it is one
// the markers spell ("<n-" and "-n>" write n in plain decimal, no leading zero) and not above
// `limit`; else 0. `end` is set to the first byte after the digits read.
int MarkerNumber(std::string_view text, std::size_t from, int limit, std::size_t& end) {
  end = from;
  int number = 0;
  while (end < text.size() && IsDigit(text[end])) {
    if (number > limit) return 0;  // reading on would only overflow
    number = number * 10 + (text[end] - '0');
    ++end;
  }
  if (end == from || text[from] == '0' || number > limit) return 0;
  return number;
}

}  // namespace

CatalogueIndex::CatalogueIndex(std::string_view section) : section_(section), count_(CatalogueRecordCount(section)) {
  // Records past the count are never read, so only those up to it are indexed.
  const int limit = std::clamp(count_, 0, kMostPackRecords);
  openEnd_.assign(static_cast<std::size_t>(limit) + 1, kNone);
  closeAt_.assign(static_cast<std::size_t>(limit) + 1, kNone);
  if (limit == 0) return;

  // Markers are looked for only where a character begins, as the marker rules do: a byte of 0x80
  // or above begins a two-byte character whose second byte is never a marker's start. Runs of
  // bytes that cannot matter are passed eight at a time.
  const char* data = section.data();
  const std::size_t size = section.size();
  std::size_t i = 0;
  while (i < size) {
    while (i + 8 <= size && EightPlainBytes(data + i)) i += 8;
    if (i >= size) break;
    const char c = data[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      i += 2;
      continue;
    }
    if (c != '<' && c != '-') {
      ++i;
      continue;
    }
    std::size_t end = 0;
    const int n = MarkerNumber(section, i + 1, limit, end);
    if (n != 0 && end < size) {
      const auto slot = static_cast<std::size_t>(n);
      if (c == '<' && data[end] == '-') {
        if (openEnd_[slot] == kNone) openEnd_[slot] = end + 1;
      } else if (c == '-' && data[end] == '>') {
        // A record ends at the first of its closing markers after its (first) opening marker;
        // closing markers before that opening never count.
        if (openEnd_[slot] != kNone && closeAt_[slot] == kNone && i >= openEnd_[slot]) {
          closeAt_[slot] = i;
          highest_ = std::max(highest_, n);
        }
      }
    }
    ++i;
  }
}

std::string_view CatalogueIndex::Record(int n) const {
  if (n < 1 || static_cast<std::size_t>(n) >= closeAt_.size()) return {};
  const auto slot = static_cast<std::size_t>(n);
  if (closeAt_[slot] == kNone) return {};
  return section_.substr(openEnd_[slot], closeAt_[slot] - openEnd_[slot]);
}

}  // namespace talvane
