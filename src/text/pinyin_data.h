#pragma once
// The table of Mandarin readings, written at build time from the Unihan readings (tools/
// pinyin_table.cpp). Read it through text/pinyin.h.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talvane::pinyin_data {

// Every toneless syllable, sorted.
extern const std::string_view kSyllables[];
extern const std::size_t kSyllableCount;
// The characters that have readings, in code point order; character i's readings are
// kReadings[kFirstReading[i]] up to kReadings[kFirstReading[i + 1]], indices into kSyllables, the
// customary reading first.
extern const char16_t kCharacters[];
extern const std::size_t kCharacterCount;
extern const std::uint32_t kFirstReading[];
extern const std::uint16_t kReadings[];

}  // namespace talvane::pinyin_data
