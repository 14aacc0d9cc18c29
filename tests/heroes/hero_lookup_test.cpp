#include "heroes/hero_lookup.h"

#include <gtest/gtest.h>

#include "heroes/hero_views.h"
#include "tests/support/hero_table_fixture.h"
#include "text/encoding.h"

namespace talvane {
namespace {

using testing::RosterLine;

struct HeroLookupTest : ::testing::Test, testing::HeroTableFixture {
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Open({
        RosterLine("Annie | 黑暗之女—安妮 | 黑暗之女 | mage"),             // 1
        RosterLine("Anivia | 冰晶凤凰—艾尼维亚 | 冰晶凤凰 | mage"),        // 2
        RosterLine("Yasuo | 疾风剑豪—亚索 | 疾风剑豪 | fighter"),          // 3
        RosterLine("Yone | 封魔剑魂—永恩 | 封魔剑魂 | assassin"),          // 4
        RosterLine("Garen | 德玛西亚之力—盖伦 | 德玛西亚之力 | fighter"),  // 5
        RosterLine("MonkeyKing | 齐天大圣—孙悟空 | 齐天大圣 | fighter"),   // 6
        RosterLine("Twin | 双子—安妮 | 双子 | mage"),                      // 7: a second 安妮
    }));
  }
  // The records of what LookUpHero gives for a UTF-8 text: the hero's, or else the others'.
  std::vector<int> Look(const std::string& utf8, bool& several) {
    const HeroLookup found = LookUpHero(table, Utf8ToGbk(utf8));
    several = found.several;
    if (found.hero.record != 0) {
      EXPECT_TRUE(found.others.empty());
      return {found.hero.record};
    }
    std::vector<int> others;
    for (const NamedHero& hero : found.others) others.push_back(hero.record);
    return others;
  }
};

TEST_F(HeroLookupTest, KeysInAnyCaseNamesTitlesAndWholeDisplayNamesFindTheirHero) {
  struct Case {
    std::string text;
    int record;
  } cases[] = {
      {"Annie", 1},    {"annie", 1}, {"ANNIE", 1},    {"monkeyking", 6},   {"黑暗之女—安妮", 1}, {"黑暗之女", 1},
      {"艾尼维亚", 2}, {"亚索", 3},  {"封魔剑魂", 4}, {"德玛西亚之力", 5}, {"孙悟空", 6},        {"双子—安妮", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool several = true;
    EXPECT_EQ(Look(c.text, several), std::vector<int>{c.record});
    EXPECT_FALSE(several);
  }
  const HeroLookup annie = LookUpHero(table, "annie");
  EXPECT_EQ(annie.hero.key, "Annie");  // the table's spelling, which names the files
  EXPECT_EQ(GbkToUtf8(annie.hero.displayName), "黑暗之女—安妮");
}

TEST_F(HeroLookupTest, ANameTwoHeroesShareNamesBoth) {
  bool several = false;
  EXPECT_EQ(Look("安妮", several), (std::vector<int>{1, 7}));
  EXPECT_TRUE(several);
}

TEST_F(HeroLookupTest, ATextThatNamesNoHeroGivesTheNearestFew) {
  struct Case {
    std::string text;
    std::vector<int> nearest;
  } cases[] = {
      {"Anie", {1}},    // one letter missing
      {"Yasou", {3}},   // two neighbours swapped: one edit
      {"yas", {3}},     // the beginning of a key
      {"Y", {3, 4}},    // the beginning of two keys (as near as each other), in record order
      {"An", {1, 2}},   // the beginning of two keys, not within the edits of a third
      {"Garne", {5}},   // a swap, in a longer key
      {"Gxrxn", {}},    // two edits in five letters is too far
      {"亚锁", {3}},    // one character of a name wrong
      {"齐天", {6}},    // the beginning of a title
      {"Zed", {}},      // nothing near
      {"Anniee", {1}},  // one letter too many
      {"xnnie", {1}},   // one replaced
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool several = true;
    EXPECT_EQ(Look(c.text, several), c.nearest);
    EXPECT_FALSE(several);
  }
}

TEST_F(HeroLookupTest, ASearchFindsByDisplayNameKeyInAnyCaseAndPinyin) {
  struct Case {
    std::string text;
    std::vector<int> records;
  } cases[] = {
      {"安妮", {1, 7}},                    // the name, in both heroes that bear it
      {"剑", {3, 4}},                      // a part of a title
      {"Annie", {1}},                      // the key as the table holds it
      {"annie", {1}},                      // in another case
      {"ANIV", {2}},                       // a part of a key
      {"king", {6}},                       // a part inside a key
      {"anni", {1, 7}},                    // a name's whole pinyin
      {"an", {1, 2, 7}},                   // initials of 安妮, and Anivia's key
      {"jianhao", {3}},                    // a run of a title's characters (剑豪)
      {"jfjh", {3}},                       // a title's initials
      {"sunwukong", {6}},                  // a name's pinyin
      {"swk", {6}},        {"DMXY", {5}},  // initials, in capitals
      {"shuangzi", {7}},   {"heianzhinv", {1}},
      {"heianzhinu", {1}},                                // ü typed as u
      {"zhizhi", {}},                                     // 之 once only
      {"nvan", {}},                                       // no spelling across the dash between title and name
      {"xyz", {5}},                                       // 西亚之, in the middle of a title
      {"qqq", {}},         {"—", {1, 2, 3, 4, 5, 6, 7}},  // the dash itself is in every display name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<int> records;
    for (const HeroGridEntry& e : MatchingHeroEntries(table, Utf8ToGbk(c.text))) records.push_back(e.record);
    EXPECT_EQ(records, c.records);
  }
}

TEST(HeroLookupNearest, NoMoreThanAFewBeginningWithTheTextFirst) {
  testing::HeroTableFixture heroes;
  ASSERT_NO_FATAL_FAILURE(heroes.Open({
      RosterLine("Kayle | 正义天使—凯尔 | 正义天使 | fighter"),
      RosterLine("Kai | 虚空之女—卡莎 | 虚空之女 | marksman"),  // a key one edit from "Kay"
      RosterLine("Kayn | 影流之镰—凯隐 | 影流之镰 | assassin"),
      RosterLine("Karma | 天启者—卡尔玛 | 天启者 | mage"),
      RosterLine("Kayo | 称号—名字 | 称号 | mage"),
  }));
  const HeroLookup found = LookUpHero(heroes.table, "Kay");
  EXPECT_EQ(found.hero.record, 0);
  std::vector<std::string> keys;
  for (const NamedHero& hero : found.others) keys.push_back(hero.key);
  // Three begin with "Kay" and Kai is an edit away: three are shown, those that begin with it, the
  // shortest first (the fewest edits), then in record order.
  EXPECT_EQ(keys, (std::vector<std::string>{"Kayn", "Kayo", "Kayle"}));
  ASSERT_EQ(found.others.size(), kNearestHeroes);
}

TEST(EditDistance, CountsCharactersNotBytes) {
  struct Case {
    std::string a, b;
    int edits;
  } cases[] = {
      {"", "", 0},         {"annie", "Annie", 0}, {"anie", "annie", 1},     {"yasou", "yasuo", 1},
      {"abc", "", 3},      {"ab", "ba", 1},       {"abc", "ca", 3},         {"亚索", "亚锁", 1},
      {"亚索", "索亚", 1}, {"安妮", "", 2},       {"kitten", "sitting", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(EditDistance(Utf8ToGbk(c.a), Utf8ToGbk(c.b)), c.edits);
    EXPECT_EQ(EditDistance(Utf8ToGbk(c.b), Utf8ToGbk(c.a)), c.edits);
  }
}

}  // namespace
}  // namespace talvane
