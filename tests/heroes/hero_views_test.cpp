#include "heroes/hero_views.h"

#include <gtest/gtest.h>

#include "tests/support/hero_table_fixture.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {

using testing::RosterLine;

std::vector<int> Records(const std::vector<HeroGridEntry>& entries) {
  std::vector<int> records;
  for (const HeroGridEntry& e : entries) records.push_back(e.record);
  return records;
}

struct HeroViews : ::testing::Test, testing::HeroTableFixture {
  void SetUp() override {
    std::vector<RosterHero> heroes = {
        RosterLine("Ahri | 九尾妖狐—阿狸 | 九尾妖狐 | mage,assassin"),
        RosterLine("Garen | 德玛西亚之力—盖伦 | 德玛西亚之力 | fighter,tank"),
        RosterLine("Ezreal | 探险家—伊泽瑞尔 | 探险家 | marksman,mage"),
        RosterLine("KSante | 纳祖芒荣耀—奎桑提 | 纳祖芒荣耀 | tank,fighter"),
        RosterLine("Lux | 光辉女郎—拉克丝 | 光辉女郎 | mage,support"),
        RosterLine("Jhin | 戏命师—烬 | 戏命师 | marksman"),
    };
    // Records beyond 126, the count a fixed-length scan would stop at.
    for (int i = 0; i < 124; ++i) {
      heroes.push_back(RosterLine("Filler" + std::to_string(i) + " | 称号—名字 | 皮肤 | tank"));
    }
    heroes.push_back(RosterLine("Yone | 封魔剑魂—永恩 | 封魔剑魂 | assassin,fighter"));  // record 131
    ASSERT_NO_FATAL_FAILURE(Open(heroes));
  }
};

TEST_F(HeroViews, RolesScanEveryRecord) {
  EXPECT_EQ(Records(RoleHeroEntries(table, kRoleFighter)), (std::vector<int>{2, 4, 131}));
  EXPECT_EQ(Records(RoleHeroEntries(table, kRoleSupport)), (std::vector<int>{5}));
  EXPECT_EQ(Records(RoleHeroEntries(table, kRoleAssassin)), (std::vector<int>{1, 131}));
  EXPECT_EQ(AllHeroEntries(table).size(), 131u);
}

TEST_F(HeroViews, SearchLooksInBothHalvesOfTheDisplayName) {
  struct Case {
    std::string text;
    std::vector<int> records;
  };
  const Case cases[] = {
      {GBK("九尾"), {1}},               // the title, before "—"
      {GBK("盖伦"), {2}},               // the name, after "—"
      {GBK("德玛西亚之力—盖伦"), {2}},  // the whole text
      {GBK("女"), {5}},
      {GBK("不存在"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Records(MatchingHeroEntries(table, c.text)), c.records);
  }
  EXPECT_EQ(MatchingHeroEntries(table, GBK("—")).size(), 131u);  // every display name holds it
}

TEST_F(HeroViews, LatinLettersOfTheKeyAndTheNameMatchInAnyCase) {
  HeroTableFixture latin;
  ASSERT_NO_FATAL_FAILURE(latin.Open({
      RosterLine("Explorer | 探险家—Ezreal | 探险家 | marksman"),        // 1
      RosterLine("Garen | 德玛西亚之力—盖伦 | 德玛西亚之力 | fighter"),  // 2
  }));
  for (const char* text : {"Ezr", "ezr", "EZR", "expl", "EXPLORER", "ORE", "txj"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Records(MatchingHeroEntries(latin.table, text)), (std::vector<int>{1}));
  }
  EXPECT_TRUE(MatchingHeroEntries(latin.table, "Ezx").empty());
}

TEST_F(HeroViews, EntriesCarryKeyShortNameAndTheAppliedFlag) {
  {
    HeroCursor cursor = table.Lock();
    cursor.GoTo(2);
    ASSERT_TRUE(cursor.SetAppliedSkin(3));
    cursor.GoTo(3);
    ASSERT_TRUE(cursor.SetAppliedSkin(1));
  }
  const std::vector<HeroGridEntry> all = AllHeroEntries(table);
  EXPECT_EQ(all[1].key, "Garen");
  EXPECT_EQ(all[1].name, GBK("德玛西亚之力"));
  EXPECT_TRUE(all[1].applied);
  EXPECT_FALSE(all[2].applied);  // skin 1 is the default skin: no badge
  EXPECT_FALSE(all[0].applied);
}

TEST(HeroShortName, IsThePartBeforeTheFirstDash) {
  EXPECT_EQ(HeroShortName(GBK("九尾妖狐—阿狸")), GBK("九尾妖狐"));
  EXPECT_EQ(HeroShortName(GBK("无名")), GBK("无名"));
  EXPECT_EQ(HeroShortName(GBK("甲—乙—丙")), GBK("甲"));
  EXPECT_EQ(HeroShortName(""), "");
}

TEST(HeroSearch, ThePromptAndTheEmptyTextSearchNothing) {
  EXPECT_TRUE(IsEmptyHeroSearch(""));
  EXPECT_TRUE(IsEmptyHeroSearch(GBK("搜索英雄")));
  EXPECT_FALSE(IsEmptyHeroSearch(GBK("搜索")));
  EXPECT_EQ(HeroIconPath("C:\\p", "Ahri"), "C:\\p\\t\\Ahri_Square_0.jpg");
}

}  // namespace
}  // namespace talvane
