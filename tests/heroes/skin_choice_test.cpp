#include "heroes/skin_choice.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "tests/support/hero_table_fixture.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

using testing::RosterLine;

struct SkinChoice : ::testing::Test, testing::HeroTableFixture {
  TempFolder game;
  std::string programDir;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Open({
        RosterLine("Ahri | 九尾妖狐—阿狸 | 九尾妖狐-a-b | mage"),
        RosterLine("Annie | 黑暗之女—安妮 | 黑暗之女-a-b-c-d | mage"),
    }));
    programDir = folder.program;
    fs::create_directories(game.host / "Game" / "Logz");
    fs::create_directories(game.host / "Cross");
  }
  std::pair<double, double> Fields(int record) {
    HeroCursor cursor = table.Lock();
    cursor.GoTo(record);
    return {cursor.ReadNumber(kAppliedSkin), cursor.ReadNumber(kAppliedIndex)};
  }
};

TEST_F(SkinChoice, FindsTheRecordByItsExactKey) {
  EXPECT_EQ(FindHeroRecord(table, "Annie"), 2);
  EXPECT_EQ(FindHeroRecord(table, "Ahri"), 1);
  EXPECT_EQ(FindHeroRecord(table, "annie"), 0);
  EXPECT_EQ(FindHeroRecord(table, "Zed"), 0);
}

TEST_F(SkinChoice, ApplyWithoutAPickTakesThePzIniValueElseTheDefault) {
  struct Case {
    const char* what;
    std::string pzValue;  // empty: no line
    int expected;
  };
  const Case cases[] = {{"no line", "", 1}, {"a line of 3", "3", 3}, {"a line that is no number", "x", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteAppliedSkins(programDir);
    if (!c.pzValue.empty()) {
      ASSERT_TRUE(WriteIniValue(AppliedSkinsPath(programDir), "s", "Annie", c.pzValue));
    }
    const SkinApplied applied = ApplySkinChoice(table, programDir, game.program, 2, "Annie", 0);
    EXPECT_EQ(applied.skin, c.expected);
    EXPECT_EQ(ReadAppliedSkinValue(programDir, "Annie"), std::to_string(c.expected));
    EXPECT_EQ(Fields(2), std::make_pair(double(c.expected), double(c.expected - 1)));
  }
}

TEST_F(SkinChoice, ApplyingAgainReportsTheMarkToMove) {
  EXPECT_EQ(ApplySkinChoice(table, programDir, game.program, 2, "Annie", 2).previousMark, 0);
  const SkinApplied second = ApplySkinChoice(table, programDir, game.program, 2, "Annie", 4);
  EXPECT_EQ(second.previousMark, 2);
  EXPECT_EQ(second.skin, 4);
  EXPECT_EQ(ReadAppliedSkinValue(programDir, "Annie"), "4");
  EXPECT_EQ(Fields(2), std::make_pair(4.0, 3.0));
  EXPECT_EQ(Fields(1), std::make_pair(1.0, 0.0));  // the other hero untouched
}

TEST_F(SkinChoice, ApplyTakesOnlyTheFirstCustomSkinLineOut) {
  const std::string list = MountListPath(game.program);
  ASSERT_TRUE(WriteFileWhole(list, "Game\\a.zip\r\nLogz\\he3.zip\r\nLogz\\ditu1.zip\r\nLogz\\he5.zip\r\n"));
  ApplySkinChoice(table, programDir, game.program, 1, "Ahri", 2);
  EXPECT_EQ(ReadFileBytes(list), "Game\\a.zip\r\nLogz\\ditu1.zip\r\nLogz\\he5.zip\r\n");
}

TEST_F(SkinChoice, ClearingPutsEverythingBackToStock) {
  ApplySkinChoice(table, programDir, game.program, 1, "Ahri", 3);
  ApplySkinChoice(table, programDir, game.program, 2, "Annie", 5);
  ASSERT_TRUE(WriteFileWhole(ModFolderPath(game.program) + "\\ditu2.zip", "zip"));
  ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), "Game\\a.zip\r\nLogz\\ditu2.zip\r\n"));
  ASSERT_TRUE(WriteFileWhole(MountStashPath(game.program), "Logz\\he1.zip\r\n"));

  ResetAllAppliedSkins(table);
  ClearSkinFiles(programDir, game.program, [] { return std::string("Game\\a.zip\r\nGame\\b.zip\r\n"); });

  EXPECT_EQ(Fields(1), std::make_pair(1.0, 0.0));
  EXPECT_EQ(Fields(2), std::make_pair(1.0, 0.0));
  EXPECT_FALSE(FileExists(AppliedSkinsPath(programDir)));
  EXPECT_FALSE(FileExists(ModFolderPath(game.program)));
  EXPECT_FALSE(FileExists(MountStashPath(game.program)));
  EXPECT_EQ(ReadFileBytes(MountListPath(game.program)), "Game\\a.zip\r\nGame\\b.zip\r\n");
}

}  // namespace
}  // namespace talvane
