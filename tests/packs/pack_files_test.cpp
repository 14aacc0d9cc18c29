#include "packs/pack_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/mount_list.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

const ResourceKind& Kind(std::string_view tag) { return *ResourceKindByTag(tag); }

struct PackFiles : ::testing::Test {
  TempFolder game;
  TempFolder elsewhere;  // where the player keeps the zips to import

  void SetUp() override {
    fs::create_directories(game.host / "Game" / "Logz");
    ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), "Game\\a.zip\r\n"));
  }
  std::string List() { return ReadFileBytes(MountListPath(game.program)); }
};

TEST_F(PackFiles, RemoveDeletesOnlyThePackFile) {
  const std::string path = PackPath(game.program, Kind("ditu"), 3);
  EXPECT_EQ(path, game.program + "\\Game\\logz\\ditu3.zip");
  EXPECT_EQ(RemovePackFile(game.program, Kind("ditu"), 3), PackRemoval::Absent);

  ASSERT_TRUE(WriteFileWhole(path, "zip"));
  ASSERT_TRUE(WriteFileWhole(PackPath(game.program, Kind("ditu"), 4), "zip"));
  ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), "Game\\a.zip\r\nLogz\\ditu3.zip\r\n"));
  EXPECT_EQ(RemovePackFile(game.program, Kind("ditu"), 3), PackRemoval::Removed);
  EXPECT_FALSE(FileExists(path));
  EXPECT_TRUE(FileExists(PackPath(game.program, Kind("ditu"), 4)));
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\ditu3.zip\r\n");  // the line stays
  EXPECT_EQ(RemovePackFile(game.program, Kind("ditu"), 3), PackRemoval::Absent);
}

TEST_F(PackFiles, ImportCopiesTheZipAndNamesItOnce) {
  fs::create_directories(elsewhere.host / "下载");
  const std::string source = elsewhere.program + "\\" + "\xCF\xC2\xD4\xD8" + "\\my.zip";  // 下载 in GBK
  ASSERT_TRUE(WriteFileWhole(source, "my pack"));
  ASSERT_TRUE(ImportPackFile(source, game.program));
  EXPECT_EQ(ReadFileBytes(ModFolderPath(game.program) + "\\my.zip"), "my pack");
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\my.zip\r\n");

  ASSERT_TRUE(WriteFileWhole(source, "my pack, newer"));
  ASSERT_TRUE(ImportPackFile(source, game.program));
  EXPECT_EQ(ReadFileBytes(ModFolderPath(game.program) + "\\my.zip"), "my pack, newer");
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\my.zip\r\n");
}

TEST_F(PackFiles, AnImportedKindsNameIsTakenOverByTheNextInstallOfTheKind) {
  const std::string source = elsewhere.File("ditu9.zip");
  ASSERT_TRUE(WriteFileWhole(source, "zip"));
  ASSERT_TRUE(ImportPackFile(source, game.program));
  ASSERT_TRUE(AddModLine("ditu2.zip", "Logz\\ditu", game.program));
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\ditu2.zip\r\n");
}

TEST_F(PackFiles, ImportMakesAMissingModFolder) {
  fs::remove_all(game.host / "Game" / "Logz");
  const std::string source = elsewhere.File("my.zip");
  ASSERT_TRUE(WriteFileWhole(source, "my pack"));
  ASSERT_TRUE(ImportPackFile(source, game.program));
  EXPECT_EQ(ReadFileBytes(ModFolderPath(game.program) + "\\my.zip"), "my pack");
}

TEST_F(PackFiles, AFailedImportCopyAddsNoLine) {
  struct Case {
    const char* what;
    std::string source, gameRoot;
  } cases[] = {
      {"a missing source", elsewhere.File("gone.zip"), game.program},
      {"a source that is a folder", elsewhere.program, game.program},
      {"no game folder", elsewhere.File("my.zip"), ""},
      {"a name that names no file", elsewhere.program + "\\..", game.program},
  };
  ASSERT_TRUE(WriteFileWhole(elsewhere.File("my.zip"), "my pack"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Status imported = ImportPackFile(c.source, c.gameRoot);
    EXPECT_FALSE(imported);
    EXPECT_FALSE(imported.reason().empty());
    EXPECT_EQ(List(), "Game\\a.zip\r\n");
    EXPECT_TRUE(fs::is_empty(game.host / "Game" / "Logz"));
  }
}

TEST_F(PackFiles, AnImportedFileKeepsOnlyItsOwnName) {
  struct Case {
    std::string source, name;
  } cases[] = {
      {"C:\\Users\\me\\my.zip", "my.zip"},
      {"/home/me/my.zip", "my.zip"},
      {"a/b\\..\\x.zip", "x.zip"},
      {"a\\b/../x.zip", "x.zip"},
      {"..\\..\\Game\\ClientZips.zip", "ClientZips.zip"},
      {"plain.zip", "plain.zip"},
      {"a\\..", ""},
      {"a/.", ""},
      {"folder\\", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ImportedFileName(c.source), c.name) << c.source;

  // Imported, such a name stays inside ModFolder.
  fs::create_directories(elsewhere.host / "b");
  ASSERT_TRUE(WriteFileWhole(elsewhere.File("x.zip"), "x"));
  ASSERT_TRUE(ImportPackFile(elsewhere.program + "\\b\\..\\x.zip", game.program));
  EXPECT_EQ(ReadFileBytes(ModFolderPath(game.program) + "\\x.zip"), "x");
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\x.zip\r\n");
}

TEST(IsImportablePath, NeedsZipInLowerCaseAnywhere) {
  struct Case {
    const char* source;
    bool importable;
  } cases[] = {
      {"C:\\packs\\my.zip", true},
      {"my.zip.bak", true},
      {"C:\\a.zip\\b.rar", true},
      {"C:\\packs\\MY.ZIP", false},
      {"C:\\packs\\my.Zip", false},
      {"C:\\packs\\my.rar", false},
      {"", false},
      {"zip", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsImportablePath(c.source), c.importable) << c.source;
}

}  // namespace
}  // namespace talvane
