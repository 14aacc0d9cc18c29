/*
 * Checks SummarizeClear, which counts what a clear would undo without changing anything. It counts
 * applied hero skins and whether pzIni holds, and for each resource kind and for imported packs it
 * counts lines in the mount list, lines parked in the stash and files in the mod folder. The
 * fixture opens a three-hero table and creates the game's Game/Logz and Cross folders. Pack writes
 * a file into the mod folder, and Of picks a kind's counts by that kind's position in
 * kResourceKinds.
 */
#include "packs/clear_summary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "heroes/skin_choice.h"
#include "platform/files.h"
#include "tests/support/dead_process.h"
#include "tests/support/hero_table_fixture.h"
#include "text/encoding.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;
using testing::RosterLine;

struct ClearSummaryTest : ::testing::Test, testing::HeroTableFixture {
  TempFolder game;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Open({
        RosterLine("Ahri | 九尾妖狐—阿狸 | 九尾妖狐-a-b | mage"),
        RosterLine("Annie | 黑暗之女—安妮 | 黑暗之女-a-b-c-d | mage"),
        RosterLine("Garen | 德玛西亚之力—盖伦 | 德玛西亚之力-a | fighter"),
    }));
    fs::create_directories(game.host / "Game" / "Logz");
    fs::create_directories(game.host / "Cross");
  }
  void Pack(const std::string& name) { ASSERT_TRUE(WriteFileWhole(ModFolderPath(game.program) / name, "zip")); }
  static const KindPacks& Of(const ClearSummary& s, std::string_view tag) {
    // The index is the kind's offset in kResourceKinds, so kinds is expected to run parallel to
    // that table.
    return s.kinds[static_cast<size_t>(ResourceKindByTag(tag) - kResourceKinds.data())];
  }
};

TEST_F(ClearSummaryTest, CountsTheSkinsAndEachKindsLinesAndFiles) {
  ASSERT_TRUE(RecordHeroSkin(table, folder.program, 2, "Annie", 3));
  ASSERT_TRUE(RecordHeroSkin(table, folder.program, 3, "Garen", 2));
  ASSERT_TRUE(RecordHeroSkin(table, folder.program, 1, "Ahri", 1));  // back on its default skin
  ASSERT_TRUE(WriteFileWhole(
      MountListPath(game.program),
      "Game\\a.zip\r\nLogz\\he1.zip\r\nLogz\\ditu2.zip\r\nGame\\b.zip\r\nLogz\\" + Utf8ToGbk("我的") + ".zip\r\n"));
  // The stash lines count as parked: yan3 for yanp and ditu1 for ditu.
  ASSERT_TRUE(WriteFileWhole(MountStashPath(game.program), "Logz\\yan3.zip\r\nLogz\\ditu1.zip\r\n"));
  for (const char* name : {"he1.zip", "ditu1.zip", "ditu2.zip", "ditu3.zip", "jiemain1.zip", "notes.txt"}) Pack(name);
  Pack(Utf8ToGbk("我的") + ".zip");
  // What a killed writer left, and a folder, are no packs.
  Pack(testing::LeftoverName("ditu4.zip", testing::EndedProcessId()));
  fs::create_directories(game.host / "Game" / "Logz" / "ditu5.zip");

  const std::string listBefore = ReadFileBytes(MountListPath(game.program));
  const ClearSummary summary = SummarizeClear(table, folder.program, game.program);
  EXPECT_TRUE(summary.listsRead) << summary.listsRead.reason();
  // Annie on 3 and Garen on 2 count, and Ahri back on 1 does not, which gives 2.
  EXPECT_EQ(summary.appliedSkins, 2);
  EXPECT_TRUE(summary.pzIni);
  EXPECT_EQ(Of(summary, "zzpf"), (KindPacks{.listed = 1, .parked = 0, .files = 1}));
  // ditu1, ditu2 and ditu3 are files; the leftover ditu4 and the ditu5 folder are not counted.
  EXPECT_EQ(Of(summary, "ditu"), (KindPacks{.listed = 1, .parked = 1, .files = 3}));
  EXPECT_EQ(Of(summary, "jiem"), (KindPacks{.listed = 0, .parked = 0, .files = 1}));
  EXPECT_EQ(Of(summary, "qita"), (KindPacks{}));
  // A parked line counts even though yan3.zip is not on disk.
  EXPECT_EQ(Of(summary, "yanp"), (KindPacks{.listed = 0, .parked = 1, .files = 0}));
  // Any file naming no kind counts as imported, zip or not, so notes.txt joins the GBK-named pack.
  EXPECT_EQ(summary.imported, (KindPacks{.listed = 1, .parked = 0, .files = 2}));  // 我的.zip, notes.txt

  // Counting changes nothing.
  EXPECT_EQ(ReadFileBytes(MountListPath(game.program)), listBefore);
  EXPECT_TRUE(FileExists(ModFolderPath(game.program) / "ditu3.zip"));
  EXPECT_EQ(ReadAppliedSkinValue(folder.program, "Annie"), "3");
}

TEST_F(ClearSummaryTest, AnUntouchedFolderHasNothingToClear) {
  ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), "Game\\a.zip\r\n"));
  // Even with no mod folder at all, the summary succeeds with every count at zero.
  fs::remove_all(game.host / "Game" / "Logz");
  const ClearSummary summary = SummarizeClear(table, folder.program, game.program);
  EXPECT_TRUE(summary.listsRead);
  EXPECT_EQ(summary.appliedSkins, 0);
  EXPECT_FALSE(summary.pzIni);
  for (const KindPacks& packs : summary.kinds) EXPECT_EQ(packs, KindPacks{});
  EXPECT_EQ(summary.imported, KindPacks{});
}

TEST_F(ClearSummaryTest, AListThatCannotBeReadIsSaidAndItsFilesStillCounted) {
  // A folder where the list file should be makes the read fail, and the reason names the file.
  fs::create_directory(game.host / "Game" / "ClientZips.txt");
  Pack("ditu1.zip");
  const ClearSummary summary = SummarizeClear(table, folder.program, game.program);
  EXPECT_FALSE(summary.listsRead);
  EXPECT_NE(summary.listsRead.reason().find("ClientZips.txt"), std::string::npos) << summary.listsRead.reason();
  // The mod folder is still counted, so ditu1.zip shows up as one file with no lines.
  EXPECT_EQ(Of(summary, "ditu"), (KindPacks{.listed = 0, .parked = 0, .files = 1}));
}

}  // namespace
}  // namespace talvane
