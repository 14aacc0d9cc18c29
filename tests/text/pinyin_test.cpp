#include "text/pinyin.h"

#include <gtest/gtest.h>

#include "text/encoding.h"

namespace talvane {
namespace {

std::vector<std::string> Readings(std::string_view utf8Character) {
  const std::vector<char32_t> code = Utf8CodePoints(utf8Character);
  std::vector<std::string> readings;
  for (std::string_view r : PinyinReadings(code.at(0))) readings.emplace_back(r);
  return readings;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(PinyinReadings, ToneMarksDroppedUmlautAsVAndEveryReadingOfAPolyphonicCharacter) {
  EXPECT_EQ(Readings("安"), std::vector<std::string>{"an"});
  EXPECT_EQ(Readings("妮"), std::vector<std::string>{"ni"});
  EXPECT_EQ(Readings("女").front(), "nv");
  const std::vector<std::string> xing = Readings("行");  // 行走 xing, 银行 hang
  EXPECT_TRUE(Contains(xing, "xing"));
  EXPECT_TRUE(Contains(xing, "hang"));
  const std::vector<std::string> le = Readings("乐");  // 快乐 le, 音乐 yue
  EXPECT_TRUE(Contains(le, "le"));
  EXPECT_TRUE(Contains(le, "yue"));
  EXPECT_TRUE(Readings("A").empty());
  EXPECT_TRUE(Readings("—").empty());
}

TEST(SpellsInPinyin, WholeSyllablesInitialsAndMixes) {
  struct Case {
    std::string text, query;
    bool spells;
  } cases[] = {
      {"安妮", "anni", true},
      {"安妮", "an", true},      // the initials; also the first syllable whole
      {"安妮", "ann", true},     // a syllable and an initial
      {"安妮", "ANNI", true},    // letter case ignored
      {"安妮", "an ni", true},   // spaces ignored
      {"安妮", "an'ni", true},   // and apostrophes
      {"安妮", "ni", true},      // a run that begins later
      {"安妮", "annie", false},  // a letter past the last syllable
      {"安妮", "nian", false},   // the characters in another order
      {"安妮", "ai", false},     // the second letter fits no syllable's beginning
      {"黑暗之女", "heianzhinv", true},
      {"黑暗之女", "hazn", true},
      {"黑暗之女", "heianzhinu", true},  // ü typed as u
      {"黑暗之女", "zhin", true},
      {"黑暗之女", "hzn", false},  // 暗 left out
      {"银行", "yinhang", true},   // 行 read hang
      {"行走", "xingzou", true},   // 行 read xing
      {"音乐", "yinyue", true},
      {"快乐", "kuaile", true},
      {"黑暗之女—安妮", "nvan", false},  // no run goes across the dash
      {"黑暗之女—安妮", "anni", true},
      {"EZ探险家", "ezt", true},  // ASCII letters spell themselves
      {"安妮", "", false},
      {"安妮", "安", false},  // not pinyin
      {"安妮", "a-n", false},
      {"", "an", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.query);
    EXPECT_EQ(SpellsInPinyin(Utf8ToGbk(c.text), c.query), c.spells);
  }
}

}  // namespace
}  // namespace talvane
