#include "heroes/skin_choice.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/host_path.h"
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
    EXPECT_TRUE(DeleteAppliedSkins(programDir));
    if (!c.pzValue.empty()) {
      ASSERT_TRUE(WriteIniValue(AppliedSkinsPath(programDir), "s", "Annie", c.pzValue));
    }
    const SkinApplied applied = ApplySkinChoice(table, programDir, game.program, 2, "Annie", 0);
    EXPECT_EQ(applied.skin, c.expected);
    EXPECT_EQ(ReadAppliedSkinValue(programDir, "Annie").value_or(""), std::to_string(c.expected));
    EXPECT_EQ(Fields(2), std::make_pair(double(c.expected), double(c.expected - 1)));
  }
}

TEST_F(SkinChoice, AKeyThatIsNoPlainNameIsRefusedBeforeAnythingIsWritten) {
  const Path list = MountListPath(game.program);
  ASSERT_TRUE(WriteFileWhole(list, "Game\\a.zip\r\nLogz\\he2.zip\r\n"));
  for (const std::string& key :
       {std::string(".."), std::string("a\\b"), std::string("Annie\r\n[s]"), std::string("C:x")}) {
    SCOPED_TRACE(key);
    const SkinApplied applied = ApplySkinChoice(table, programDir, game.program, 2, key, 3);
    EXPECT_EQ(applied.skin, 0);
    EXPECT_FALSE(applied.written);
    EXPECT_NE(applied.written.reason().find("is not a plain name"), std::string::npos) << applied.written.reason();
  }
  EXPECT_EQ(Fields(2), std::make_pair(1.0, 0.0));
  EXPECT_FALSE(FileExists(AppliedSkinsPath(programDir)));
  EXPECT_EQ(ReadFileBytes(list), "Game\\a.zip\r\nLogz\\he2.zip\r\n");
}

TEST_F(SkinChoice, ApplyingAgainReportsTheMarkToMove) {
  EXPECT_EQ(ApplySkinChoice(table, programDir, game.program, 2, "Annie", 2).previousMark, 0);
  const SkinApplied second = ApplySkinChoice(table, programDir, game.program, 2, "Annie", 4);
  EXPECT_EQ(second.previousMark, 2);
  EXPECT_EQ(second.skin, 4);
  EXPECT_EQ(ReadAppliedSkinValue(programDir, "Annie").value_or(""), "4");
  EXPECT_EQ(Fields(2), std::make_pair(4.0, 3.0));
  EXPECT_EQ(Fields(1), std::make_pair(1.0, 0.0));  // the other hero untouched
}

TEST_F(SkinChoice, ApplyTakesOnlyTheFirstCustomSkinLineOut) {
  const Path list = MountListPath(game.program);
  ASSERT_TRUE(WriteFileWhole(list, "Game\\a.zip\r\nLogz\\he3.zip\r\nLogz\\ditu1.zip\r\nLogz\\he5.zip\r\n"));
  ApplySkinChoice(table, programDir, game.program, 1, "Ahri", 2);
  EXPECT_EQ(ReadFileBytes(list), "Game\\a.zip\r\nLogz\\ditu1.zip\r\nLogz\\he5.zip\r\n");
}

TEST_F(SkinChoice, ClearingPutsEverythingBackToStock) {
  ApplySkinChoice(table, programDir, game.program, 1, "Ahri", 3);
  ApplySkinChoice(table, programDir, game.program, 2, "Annie", 5);
  ASSERT_TRUE(WriteFileWhole(ModFolderPath(game.program) / "ditu2.zip", "zip"));
  ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), "Game\\a.zip\r\nLogz\\ditu2.zip\r\n"));
  ASSERT_TRUE(WriteFileWhole(MountStashPath(game.program), "Logz\\he1.zip\r\n"));

  EXPECT_TRUE(
      ClearEverySkin(table, programDir, game.program, [] { return std::string("Game\\a.zip\r\nGame\\b.zip\r\n"); }));

  EXPECT_EQ(Fields(1), std::make_pair(1.0, 0.0));
  EXPECT_EQ(Fields(2), std::make_pair(1.0, 0.0));
  EXPECT_FALSE(FileExists(AppliedSkinsPath(programDir)));
  EXPECT_FALSE(FileExists(ModFolderPath(game.program)));
  EXPECT_FALSE(FileExists(MountStashPath(game.program)));
  EXPECT_EQ(ReadFileBytes(MountListPath(game.program)), "Game\\a.zip\r\nGame\\b.zip\r\n");
}

// A write that fails half-way leaves the hero table, pz.ini and the package list agreeing, or says
// which of them holds the new skin and which does not.
TEST_F(SkinChoice, AnApplyThatFailsHalfWaySaysWhatHoldsTheSkin) {
  const Path list = MountListPath(game.program);
  const std::string pz = AppliedSkinsPath(programDir);

  // pz.ini cannot be rewritten (a zero byte would cut it): the table gets its skin back.
  ASSERT_TRUE(WriteFileWhole(pz, std::string("[s]\r\nAhri=2\r\n\0Annie=3\r\n", 22)));
  ASSERT_TRUE(WriteFileWhole(list, "Game\\a.zip\r\nLogz\\he3.zip\r\n"));
  SkinApplied applied = ApplySkinChoice(table, programDir, game.program, 2, "Annie", 4);
  EXPECT_FALSE(applied.written);
  EXPECT_FALSE(applied.recorded);
  EXPECT_NE(applied.written.reason().find("nothing was changed"), std::string::npos) << applied.written.reason();
  EXPECT_EQ(Fields(2), std::make_pair(1.0, 0.0));
  EXPECT_EQ(ReadFileBytes(pz).size(), 22u);
  EXPECT_EQ(ReadFileBytes(list), "Game\\a.zip\r\nLogz\\he3.zip\r\n");

  // pz.ini that cannot be read stops the apply before the table is touched.
  ASSERT_TRUE(DeleteFile(pz));
  fs::create_directory(ToHostPath(pz));
  applied = ApplySkinChoice(table, programDir, game.program, 2, "Annie", 4);
  EXPECT_FALSE(applied.recorded);
  EXPECT_EQ(Fields(2), std::make_pair(1.0, 0.0));
  fs::remove(ToHostPath(pz));

  // The package list cannot be read: the table and pz.ini hold the skin, and the reason says the
  // list does not.
  ASSERT_TRUE(DeleteFile(list));
  fs::create_directory(list.Host());
  applied = ApplySkinChoice(table, programDir, game.program, 2, "Annie", 4);
  EXPECT_TRUE(applied.recorded);
  EXPECT_FALSE(applied.written);
  EXPECT_NE(applied.written.reason().find("the package list still names"), std::string::npos)
      << applied.written.reason();
  EXPECT_EQ(Fields(2), std::make_pair(4.0, 3.0));
  EXPECT_EQ(ReadAppliedSkinValue(programDir, "Annie").value_or(""), "4");
}

// A hero table that another process keeps locked refuses the clear's writes: pz.ini and the game
// folder are cleared all the same, and the reason names the table as the part that was not.
TEST_F(SkinChoice, AClearThatTheTableRefusesSaysSo) {
  ApplySkinChoice(table, programDir, game.program, 2, "Annie", 3);
  ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), "Game\\a.zip\r\nLogz\\ditu2.zip\r\n"));
  Status cleared;
  {
    const ScopedEnv patience("TALVANE_LOCK_WAIT", "0.2");
    const FileLock other(FileLock::FolderOf{HeroDatabasePath(programDir)});
    ASSERT_TRUE(other.held());
    cleared = ClearEverySkin(table, programDir, game.program, [] { return std::string("Game\\a.zip\r\n"); });
  }
  ASSERT_FALSE(cleared);
  EXPECT_NE(cleared.reason().find("hero table (cc.edb) refused the default skins"), std::string::npos)
      << cleared.reason();
  EXPECT_NE(cleared.reason().find("done: "), std::string::npos) << cleared.reason();
  EXPECT_EQ(Fields(2), std::make_pair(3.0, 2.0));
  EXPECT_FALSE(FileExists(AppliedSkinsPath(programDir)));
  EXPECT_EQ(ReadFileBytes(MountListPath(game.program)), "Game\\a.zip\r\n");
}

}  // namespace
}  // namespace talvane
