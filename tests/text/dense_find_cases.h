#pragma once
// The cases of the byte searches under the marker scans, each against a plain search of every
// offset: each place a pattern or a byte may stand (the first offsets, the last ones where the
// vector steps of 16, 32 and 64 bytes give way to single bytes, and between), with the pattern's
// first, middle and last bytes common in the text around it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace talvane::dense_find_cases {

// Where a plain search finds the pattern, as an offset, or −1.
inline long Plain(std::string_view text, std::string_view pattern) {
  const size_t at = text.find(pattern);
  return at == std::string_view::npos ? -1 : static_cast<long>(at);
}

inline long Offset(const char* text, const char* hit) { return hit ? static_cast<long>(hit - text) : -1; }

using Find = const char* (*)(const char*, std::size_t, const char*, std::size_t);
using FindOne = const char* (*)(const char*, std::size_t, char);

inline void CheckFind(Find find) {
  // A text of the pattern's own bytes in the wrong order, so that its first, middle and last bytes
  // are everywhere and only a whole comparison tells a match.
  const std::vector<std::string> patterns = {"<", "<>", "<b>", "<br /><br /></x>", std::string(40, 'a') + "b"};
  for (const std::string& pattern : patterns) {
    for (const size_t size :
         {0UL, 1UL, 15UL, 16UL, 17UL, 31UL, 32UL, 33UL, 47UL, 64UL, 100UL, 127UL, 128UL, 129UL, 200UL}) {
      for (size_t at = 0; at <= size; ++at) {  // at == size: the pattern is not put in
        std::string text;
        while (text.size() < size) text += std::string(pattern.rbegin(), pattern.rend()) + "a";
        text.resize(size);
        if (at + pattern.size() <= size) text.replace(at, pattern.size(), pattern);
        SCOPED_TRACE(::testing::Message() << "pattern " << pattern << ", size " << size << ", at " << at);
        EXPECT_EQ(Offset(text.data(), find(text.data(), text.size(), pattern.data(), pattern.size())),
                  Plain(text, pattern));
      }
    }
  }
}

inline void CheckFindByte(FindOne findByte) {
  for (const size_t size : {0UL, 1UL, 15UL, 16UL, 17UL, 63UL, 64UL, 65UL, 127UL, 128UL, 129UL, 130UL, 260UL}) {
    for (size_t at = 0; at <= size; ++at) {
      std::string text(size, 'x');
      if (at < size) text[at] = '\xB5';
      if (at + 3 < size) text[at + 3] = '\xB5';  // a second one after the first is not the answer
      SCOPED_TRACE(::testing::Message() << "size " << size << ", at " << at);
      EXPECT_EQ(Offset(text.data(), findByte(text.data(), text.size(), '\xB5')),
                at < size ? static_cast<long>(at) : -1);
    }
  }
}

}  // namespace talvane::dense_find_cases
