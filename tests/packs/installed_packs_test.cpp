/*
 * Checks the rows and marks built from the game's mount list, its stash and the mod folder, and
 * the removal of an installed pack by its file name. The fixture writes the list, deletes any
 * earlier stash so cases do not leak into each other, writes the stash when one is given, creates
 * pack files in Game/Logz and reads everything back. ReadInstalledPacks gives one row per Logz
 * line, list lines first and then stash lines. ReadPackMarks tells, for each record of a kind,
 * whether its file exists and whether a list line mounts it. RemoveInstalledPack takes a name out
 * of both lists and deletes its file.
 */
#include "packs/installed_packs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "game/mount_list.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

const ResourceKind* Kind(std::string_view tag) { return ResourceKindByTag(tag); }

struct InstalledPacks : ::testing::Test {
  TempFolder game;
  void SetUp() override { fs::create_directories(game.host / "Game" / "Logz"); }
  void Lists(const std::string& list, const std::string& stash = {}) {
    ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), list));
    (void)DeleteFile(MountStashPath(game.program));  // none may be there yet
    if (stash.empty()) return;
    fs::create_directories(game.host / "Cross");
    ASSERT_TRUE(WriteFileWhole(MountStashPath(game.program), stash));
  }
  void Files(const std::vector<std::string>& names) {
    for (const std::string& name : names) std::ofstream(game.host / "Game" / "Logz" / name) << "zip";
  }
  std::string List() { return ReadFileBytes(MountListPath(game.program)); }
  std::string Stash() { return ReadFileBytes(MountStashPath(game.program)); }
  bool Present(const std::string& name) { return fs::exists(game.host / "Game" / "Logz" / name); }
};

TEST_F(InstalledPacks, EveryProgramLineIsARowWithItsKindAndFile) {
  Files({"he1.zip", "ditu3.zip", "my.zip", "yan2.zip"});
  // Only lines starting with "Logz\" in that case become rows: Game\a.zip and LOGZ\game.zip do
  // not.
  Lists("Game\\a.zip\r\nLogz\\he1.zip\r\nLOGZ\\game.zip\r\nLogz\\ditu3.zip\r\nLogz\\my.zip\r\nLogz\\qita4.zip\r\n",
        "Logz\\yan2.zip\r\n");
  const Result<std::vector<InstalledPack>> rows = ReadInstalledPacks(game.program);
  ASSERT_TRUE(rows) << rows.reason();
  // Each row holds the kind (null for an import), the record number, the file name, the line,
  // whether the line is parked, and whether the file exists.
  const std::vector<InstalledPack> expected = {
      {Kind("zzpf"), 1, "he1.zip", "Logz\\he1.zip", false, true},
      {Kind("ditu"), 3, "ditu3.zip", "Logz\\ditu3.zip", false, true},
      {nullptr, 0, "my.zip", "Logz\\my.zip", false, true},
      {Kind("qita"), 4, "qita4.zip", "Logz\\qita4.zip", false, false},  // a line whose file is gone
      {Kind("yanp"), 2, "yan2.zip", "Logz\\yan2.zip", true, true},      // parked
  };
  EXPECT_EQ(*rows, expected);

  // An empty game root is not an error: it gives no rows.
  EXPECT_TRUE(ReadInstalledPacks("")->empty()) << "no game folder, no rows";
  fs::remove(game.host / "Game" / "ClientZips.txt");
  fs::create_directories(game.host / "Game" / "ClientZips.txt" / "in the way");
  // A folder where the list file should be makes the read fail instead of returning no rows.
  EXPECT_FALSE(ReadInstalledPacks(game.program)) << "a list that cannot be read is told, not shown empty";
}

// A record is Active when its file exists and a list line names it, Installed when only the file
// exists, and None otherwise. A lower-case logz line, ditu13, and jiemain1 do not name ditu4 or
// ditu1.
TEST_F(InstalledPacks, MarksTellInstalledFromActive) {
  struct Case {
    const char* what;
    std::string list;
    std::vector<std::string> files;
    std::vector<PackMark> marks;  // records 1..4 of the maps
  } cases[] = {
      {"nothing there", "Game\\a.zip\r\n", {}, {PackMark::None, PackMark::None, PackMark::None, PackMark::None}},
      {"files, one named",
       "Game\\a.zip\r\nLogz\\ditu3.zip\r\n",
       {"ditu1.zip", "ditu3.zip"},
       {PackMark::Installed, PackMark::None, PackMark::Active, PackMark::None}},
      {"a named file that is gone is not installed",
       "Logz\\ditu2.zip\r\n",
       {"ditu1.zip"},
       {PackMark::Installed, PackMark::None, PackMark::None, PackMark::None}},
      {"another kind's line or a longer number names none of them",
       "Logz\\jiemain1.zip\r\nLogz\\ditu13.zip\r\nlogz\\ditu4.zip\r\n",
       {"ditu1.zip", "ditu4.zip", "ditu13.zip"},
       {PackMark::Installed, PackMark::None, PackMark::None, PackMark::Installed}},
      {"an imported map names its own record",
       "Logz\\ditu2.zip\r\n",
       {"ditu2.zip"},
       {PackMark::None, PackMark::Active, PackMark::None, PackMark::None}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is rebuilt for each case so files from earlier cases do not stay.
    fs::remove_all(game.host / "Game" / "Logz");
    fs::create_directories(game.host / "Game" / "Logz");
    Files(c.files);
    Lists(c.list);
    EXPECT_EQ(ReadPackMarks(game.program, *Kind("ditu"), 4), c.marks);
  }
  Files({"ditu1.zip"});
  // The same line in the list and in the stash still counts as mounted through the list.
  Lists("Logz\\ditu1.zip\r\n", "Logz\\ditu1.zip\r\n");
  EXPECT_EQ(ReadPackMarks(game.program, *Kind("ditu"), 1), std::vector<PackMark>{PackMark::Active});
  Lists("Game\\a.zip\r\n", "Logz\\ditu1.zip\r\n");
  EXPECT_EQ(ReadPackMarks(game.program, *Kind("ditu"), 1), std::vector<PackMark>{PackMark::Installed})
      << "a parked line is not mounted";
}

// The line is taken from the list and from the stash and the file is deleted. The result is
// Removed when either a line or a file was there, and Absent when neither was.
TEST_F(InstalledPacks, RemovalTakesTheLineAndTheFileByName) {
  struct Case {
    const char* what;
    std::string name, list, stash;
    bool file;
    InstalledRemoval result;
    std::string listAfter, stashAfter;
  } cases[] = {
      {"an import", "my.zip", "Game\\a.zip\r\nLogz\\my.zip\r\nLogz\\he1.zip\r\n", "", true, InstalledRemoval::Removed,
       "Game\\a.zip\r\nLogz\\he1.zip\r\n", ""},
      {"a line whose file is gone", "qita4.zip", "Game\\a.zip\r\nLogz\\qita4.zip\r\n", "", false,
       InstalledRemoval::Removed, "Game\\a.zip\r\n", ""},
      {"a file no line names", "my.zip", "Game\\a.zip\r\n", "", true, InstalledRemoval::Removed, "Game\\a.zip\r\n", ""},
      {"a parked line", "yan2.zip", "Game\\a.zip\r\n", "Logz\\he1.zip\r\nLogz\\yan2.zip\r\n", true,
       InstalledRemoval::Removed, "Game\\a.zip\r\n", "Logz\\he1.zip\r\n"},
      {"neither", "gone.zip", "Game\\a.zip\r\nLogz\\he1.zip\r\n", "", false, InstalledRemoval::Absent,
       "Game\\a.zip\r\nLogz\\he1.zip\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lists(c.list, c.stash);
    if (c.file) Files({c.name});
    // he1.zip is made in every case to show that files of other names are left in place.
    Files({"he1.zip"});
    const Result<InstalledRemoval> removal = RemoveInstalledPack(game.program, c.name);
    ASSERT_TRUE(removal) << removal.reason();
    EXPECT_EQ(*removal, c.result);
    EXPECT_FALSE(Present(c.name));
    EXPECT_TRUE(Present("he1.zip"));
    EXPECT_EQ(List(), c.listAfter);
    EXPECT_EQ(Stash(), c.stashAfter);
  }
}

TEST_F(InstalledPacks, ARemovalThatCannotBeDoneSaysWhyAndKeepsThePack) {
  Files({"my.zip"});
  // The zero byte keeps the list from being rewritten, so the removal fails before the file is
  // touched.
  const std::string unreadable = std::string("Game\\a.zip\r\nLogz\\my.zip\r\n") + '\0' + "\r\n";
  Lists(unreadable);
  const Result<InstalledRemoval> removal = RemoveInstalledPack(game.program, "my.zip");
  ASSERT_FALSE(removal);
  EXPECT_NE(removal.reason().find("my.zip is still installed"), std::string::npos) << removal.reason();
  EXPECT_TRUE(Present("my.zip"));
  EXPECT_EQ(List(), unreadable);

  Lists("Logz\\..\\ClientZips.txt\r\n");
  // A name with ".." is refused even though a list line names it.
  const Result<InstalledRemoval> outside = RemoveInstalledPack(game.program, "..\\ClientZips.txt");
  ASSERT_FALSE(outside);
  EXPECT_TRUE(fs::exists(game.host / "Game" / "ClientZips.txt")) << "nothing outside the pack folder goes";
  EXPECT_EQ(List(), "Logz\\..\\ClientZips.txt\r\n");
}

}  // namespace
}  // namespace talvane
