/*
 * Checks the pack file helpers on a temporary game folder: the path of a kind's numbered pack,
 * removing a pack together with its list or stash line, telling a kind from a file name, and
 * importing a zip from elsewhere into the mod folder with a single list line. Each test starts
 * from Game/Logz and a list holding only Game\a.zip, so a list still equal to that after a refused
 * import shows nothing was added. A failed import must also leave the mod folder empty, because
 * the source, the disk reserve and the name are checked before anything is written.
 */
#include "packs/pack_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "game/mount_list.h"
#include "net/download.h"
#include "platform/files.h"
#include "tests/support/odd_files.h"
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

TEST_F(PackFiles, RemoveTakesThePacksLineAndFileAndLeavesTheRest) {
  const Path path = PackPath(game.program, Kind("ditu"), 3);
  // The path is the game root, then \Game\Logz\, then the kind's file name with the number and
  // .zip; for ditu 3 that is ditu3.zip.
  EXPECT_EQ(path, game.program + "\\Game\\Logz\\ditu3.zip");
  struct Case {
    const char* what;
    std::string list, stash;  // an empty stash is none
    std::string listAfter, stashAfter;
  } cases[] = {
      {"the line among others, which keep their order",
       "Game\\a.zip\r\nLogz\\he1.zip\r\nLogz\\ditu3.zip\r\nGame\\b.zip\r\nLogz\\ditu33.zip\r\n", "",
       "Game\\a.zip\r\nLogz\\he1.zip\r\nGame\\b.zip\r\nLogz\\ditu33.zip\r\n", ""},
      {"the last line", "Game\\a.zip\r\nLogz\\ditu3.zip\r\n", "", "Game\\a.zip\r\n", ""},
      {"the line parked while the window is closed", "Game\\a.zip\r\n",
       "Logz\\he1.zip\r\nLogz\\ditu3.zip\r\nLogz\\yan2.zip\r\n", "Game\\a.zip\r\n",
       "Logz\\he1.zip\r\nLogz\\yan2.zip\r\n"},
      {"no line names it", "Game\\a.zip\r\nLogz\\ditu2.zip\r\n", "", "Game\\a.zip\r\nLogz\\ditu2.zip\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileWhole(path, "zip"));
    // ditu33.zip and its line must survive, showing that ditu3 is matched as a whole name and not
    // as a prefix.
    ASSERT_TRUE(WriteFileWhole(PackPath(game.program, Kind("ditu"), 33), "zip"));
    ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), c.list));
    (void)DeleteFile(MountStashPath(game.program));  // none may be there yet
    if (!c.stash.empty()) {
      fs::create_directories(game.host / "Cross");
      ASSERT_TRUE(WriteFileWhole(MountStashPath(game.program), c.stash));
    }
    // Removed is returned in every case, even when no line names the file, because the file itself
    // was there.
    EXPECT_EQ(RemovePackAndLine(game.program, Kind("ditu"), 3), PackRemoval::Removed);
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(FileExists(PackPath(game.program, Kind("ditu"), 33)));
    EXPECT_EQ(List(), c.listAfter);
    EXPECT_EQ(ReadFileBytes(MountStashPath(game.program)), c.stashAfter);
  }
}

TEST_F(PackFiles, RemovingAnAbsentPackChangesNothing) {
  // Even a line that names the absent file stays: there is no pack to remove.
  const std::string list = "Game\\a.zip\r\nLogz\\ditu3.zip\r\n";
  ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), list));
  EXPECT_EQ(RemovePackAndLine(game.program, Kind("ditu"), 3), PackRemoval::Absent);
  EXPECT_EQ(List(), list);
}

TEST_F(PackFiles, APackWhoseLineCannotBeTakenOutStays) {
  const Path path = PackPath(game.program, Kind("yanp"), 2);
  ASSERT_TRUE(WriteFileWhole(path, "zip"));
  // A zero byte in the list makes taking the line out fail, so the pack file must stay.
  const std::string list = std::string("Game\\a.zip\r\nLogz\\yan2.zip\r\n") + '\0' + "\r\n";
  ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), list));
  const Result<PackRemoval> removal = RemovePackAndLine(game.program, Kind("yanp"), 2);
  ASSERT_FALSE(removal);
  EXPECT_NE(removal.reason().find("yan2.zip is still installed"), std::string::npos) << removal.reason();
  EXPECT_NE(removal.reason().find("holds a zero byte"), std::string::npos) << removal.reason();
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(List(), list);
}

// A kind's name needs its own prefix (he, ditu, jiemain, qita, yan), then a positive number
// without leading zeros, then .zip, matched in any case. Other extensions, extra text, a missing
// number and jiem alone are refused.
TEST(PackKind, OfAFileName) {
  struct Case {
    std::string name;
    const char* tag;  // nullptr: no kind's
  } cases[] = {
      {"he1.zip", "zzpf"},    {"ditu3.zip", "ditu"},   {"jiemain12.zip", "jiem"},
      {"qita7.zip", "qita"},  {"yan2.zip", "yanp"},    {"DITU3.ZIP", "ditu"},
      {"ditu.zip", nullptr},  {"ditu0.zip", nullptr},  {"ditu03.zip", nullptr},
      {"ditu3.rar", nullptr}, {"my.zip", nullptr},     {"ditu3.zip.bak", nullptr},
      {"jiem3.zip", nullptr}, {"ditu3x.zip", nullptr}, {"", nullptr},
      {"he-1.zip", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResourceKind* kind = PackKindOfFileName(c.name);
    EXPECT_EQ(kind, c.tag ? ResourceKindByTag(c.tag) : nullptr);
  }
}

// Importing the same name again overwrites the file and adds no second line.
TEST_F(PackFiles, ImportCopiesTheZipAndNamesItOnce) {
  fs::create_directories(elsewhere.host / "下载");
  const fs::path source = elsewhere.host / "下载" / "my.zip";
  std::ofstream(source) << "my pack";
  ASSERT_TRUE(ImportPackFile(Path::FromHost(source), game.program));
  EXPECT_EQ(ReadFileBytes(ModFolderPath(game.program) / "my.zip"), "my pack");
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\my.zip\r\n");

  std::ofstream(source) << "my pack, newer";
  ASSERT_TRUE(ImportPackFile(Path::FromHost(source), game.program));
  EXPECT_EQ(ReadFileBytes(ModFolderPath(game.program) / "my.zip"), "my pack, newer");
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\my.zip\r\n");
}

// The imported ditu9 line is replaced by the next ditu line, so the list ends with ditu2 alone.
TEST_F(PackFiles, AnImportedKindsNameIsTakenOverByTheNextInstallOfTheKind) {
  std::ofstream(elsewhere.host / "ditu9.zip") << "zip";
  ASSERT_TRUE(ImportPackFile(Path::FromHost(elsewhere.host / "ditu9.zip"), game.program));
  ASSERT_TRUE(AddModLine("ditu2.zip", "Logz\\ditu", game.program));
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\ditu2.zip\r\n");
}

TEST_F(PackFiles, ImportMakesAMissingModFolder) {
  // The mod folder is created again when it is missing.
  fs::remove_all(game.host / "Game" / "Logz");
  std::ofstream(elsewhere.host / "my.zip") << "my pack";
  ASSERT_TRUE(ImportPackFile(Path::FromHost(elsewhere.host / "my.zip"), game.program));
  EXPECT_EQ(ReadFileBytes(ModFolderPath(game.program) / "my.zip"), "my pack");
}

TEST_F(PackFiles, AFailedImportCopyAddsNoLine) {
  struct Case {
    std::string what;
    fs::path source;
    std::string gameRoot;
  };
  std::vector<Case> cases = {
      {"a missing source", elsewhere.host / "gone.zip", game.program},
      {"a source that is a folder", elsewhere.host, game.program},
      {"no game folder", elsewhere.host / "my.zip", ""},
      {"a name that names no file", elsewhere.host / "..", game.program},
      {"a device, which never ends", "/dev/zero", game.program},
  };
  // Whatever stands in a zip's place is refused at once: a FIFO would block the copy for ever.
  for (const testing::OddFile& odd : testing::OddFiles()) {
    // Each odd file takes its name from the current case count, so no two of them share a path.
    const fs::path path = elsewhere.host / ("odd" + std::to_string(cases.size()) + ".zip");
    odd.make(path);
    cases.push_back({odd.what, path, game.program});
  }
  // my.zip is created so the "no game folder" case fails because of the empty root and not because
  // the source is missing.
  std::ofstream(elsewhere.host / "my.zip") << "my pack";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Status imported = ImportPackFile(Path::FromHost(c.source), c.gameRoot);
    EXPECT_FALSE(imported);
    EXPECT_FALSE(imported.reason().empty());
    EXPECT_EQ(List(), "Game\\a.zip\r\n");
    EXPECT_TRUE(fs::is_empty(game.host / "Game" / "Logz"));
  }
}

TEST_F(PackFiles, AnImportKeepsTheDisksReserve) {
  std::ofstream(elsewhere.host / "my.zip") << "my pack";
  const std::int64_t before = DownloadDiskReserve();
  // With the reserve set to the free bytes plus 1 << 30 (1 GiB), any copy would eat into it.
  SetDownloadDiskReserve(FreeDiskBytes(game.program) + (1 << 30));
  const Status imported = ImportPackFile(Path::FromHost(elsewhere.host / "my.zip"), game.program);
  // The old reserve is restored before any assertion, so a failing ASSERT cannot leave the raised
  // value behind for later tests.
  SetDownloadDiskReserve(before);
  ASSERT_FALSE(imported);
  EXPECT_NE(imported.reason().find("the disk is nearly full"), std::string::npos) << imported.reason();
  EXPECT_EQ(List(), "Game\\a.zip\r\n");
  EXPECT_TRUE(fs::is_empty(game.host / "Game" / "Logz"));
}

// Only the part after the last '/' or '\' is kept. A trailing separator, "." or ".." leaves no
// name and gives "".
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
  for (const Case& c : cases) EXPECT_EQ(ImportedFileName(Path::FromHost(c.source)), c.name) << c.source;
}

// On Linux a '\' is part of a file name: the file copied is the one named, never a file of the
// folder the '\' seems to name.
TEST_F(PackFiles, ABackslashInASourceNameIsNoSeparator) {
  fs::create_directories(elsewhere.host / "a");
  std::ofstream(elsewhere.host / "a\\b.zip") << "the named file";
  std::ofstream(elsewhere.host / "a" / "b.zip") << "another file";
  // Only "b.zip", the part after the '\', is used as the name in the mod folder and in the line.
  ASSERT_TRUE(ImportPackFile(Path::FromHost(elsewhere.host / "a\\b.zip"), game.program));
  EXPECT_EQ(ReadFileBytes(ModFolderPath(game.program) / "b.zip"), "the named file");
  EXPECT_EQ(List(), "Game\\a.zip\r\nLogz\\b.zip\r\n");
}

// A name becomes a line of the package list: one that a line cannot hold is refused, and the list
// keeps its lines.
TEST_F(PackFiles, ANameALineCannotHoldIsRefused) {
  // CR LF, a bare LF, a control byte and a colon are each refused before any file is copied.
  for (const std::string& name :
       std::vector<std::string>{"x.zip\r\nLogz\\evil.zip", "x.zip\nGame", "a\x01.zip", "a:b.zip"}) {
    SCOPED_TRACE(name);
    const fs::path source = elsewhere.host / name;
    std::ofstream(source) << "pack";
    const Status imported = ImportPackFile(Path::FromHost(source), game.program);
    EXPECT_FALSE(imported);
    EXPECT_NE(imported.reason().find("which a line of the package list cannot hold"), std::string::npos)
        << imported.reason();
    EXPECT_EQ(List(), "Game\\a.zip\r\n");
    EXPECT_TRUE(fs::is_empty(game.host / "Game" / "Logz"));
  }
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
