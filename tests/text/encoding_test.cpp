#include "text/encoding.h"

#include <gtest/gtest.h>

namespace talvane {
namespace {

TEST(Encoding, ConvertsBothWays) {
  struct Case {
    std::string utf8, gbk;
  } cases[] = {
      {"abc", "abc"},
      {"英雄联盟", "\xD3\xA2\xD0\xDB\xC1\xAA\xC3\xCB"},
      {"引号", "\xD2\xFD\xBA\xC5"},
      {"暗裔剑魔—亚托克斯", "\xB0\xB5\xD2\xE1\xBD\xA3\xC4\xA7\xA1\xAA\xD1\xC7\xCD\xD0\xBF\xCB\xCB\xB9"},
      {"\xE3\x80\x80", "\xA1\xA1"},  // the full-width space
      {"€", "\x80"},                 // code page 936 has the euro sign at 0x80
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
    EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
  }
}

TEST(Encoding, StandsInForWhatCannotBeConverted) {
  EXPECT_EQ(Utf8ToGbk("a😀b"), "a?b");  // GBK has no emoji: the default character
  EXPECT_EQ(Utf8ToGbk("a\xFF"
                      "b"),
            "a?b");  // malformed UTF-8
  EXPECT_EQ(Utf8ToGbk("\xE4\xB8"),
            "?"
            "?");  // a cut-off sequence
  EXPECT_EQ(GbkToUtf8("a\xFF"
                      "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(GbkToUtf8("a\xD3"), "a\xEF\xBF\xBD");  // a cut-off character
}

}  // namespace
}  // namespace talvane
