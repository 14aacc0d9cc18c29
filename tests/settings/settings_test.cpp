/*
 * Checks two things. LoadSettings must read the addresses and hero database password from
 * talvane.ini, leave the file's bytes as they were, and name a problem when the file gives nothing
 * to go on. ChooseProgramDir must pick the install folder or a user data folder under
 * XDG_DATA_HOME, seeded from the install. Each test builds its files in fresh TempFolders:
 * `program` is the folder's string form that LoadSettings takes, `host` the std::filesystem form,
 * and FromHostPath turns a host path back. ScopedEnv points XDG_DATA_HOME at a temporary folder,
 * so the user data folder the tests see is their own.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/files.h"
#include "platform/program_dir.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

TEST(Settings, ReadsAddressesAndPassword) {
  TempFolder dir;
  // ProductSite is given empty and StockListPage is left out, so both ways of having no address
  // are read.
  ASSERT_TRUE(WriteFileWhole(dir.program + "\\talvane.ini",
                             "[addresses]\r\nRemotePage=http://127.0.0.1:8080/c.html\r\nProductSite=\r\n"
                             "[database]\r\nHeroDbPassword=abcd1234\r\n"));
  const Settings s = LoadSettings(dir.program);
  EXPECT_EQ(s.remotePage, "http://127.0.0.1:8080/c.html");
  EXPECT_EQ(s.productSite, "");
  EXPECT_EQ(s.stockListPage, "");  // a missing address is empty
  // The password is held apart from plain strings and read only through Reveal.
  EXPECT_EQ(s.heroDbPassword.Reveal(), "abcd1234");
}

// Odd settings files are read for what they hold, and reading never changes them.
TEST(Settings, OddFilesAreReadAndLeftAsTheyAre) {
  // 1 << 20 is 1,048,576 'x' bytes, plus the "; " and CRLF, so a line far longer than any small
  // buffer comes before the values.
  const std::string longLine = "; " + std::string(1 << 20, 'x') + "\r\n";
  struct Case {
    const char* what;
    std::string file;
    const char* remotePage;
    // nullptr stands for the MiB of 'p', which the loop builds rather than keeping a second copy
    // in each case.
    const char* password;
  };
  // Keys before any section, or after an unclosed "[addresses", belong to no section, so those
  // cases expect nothing read.
  const Case cases[] = {
      {"the section twice: its first key counts",
       "[database]\r\nHeroDbPassword=first111\r\n[addresses]\r\nRemotePage=http://a/\r\n"
       "[database]\r\nHeroDbPassword=second22\r\n",
       "http://a/", "first111"},
      {"a line of a MiB before the values", longLine + "[addresses]\r\nRemotePage=http://a/\r\n", "http://a/", ""},
      {"a value of a MiB", "[database]\r\nHeroDbPassword=" + std::string(1 << 20, 'p') + "\r\n", "", nullptr},
      {"bytes of no encoding beside the values",
       "[addresses]\r\n\xff\xfe\x80=\xc3\r\nRemotePage=http://a/\r\n[\xa1]\r\nx=\xff\r\n", "http://a/", ""},
      {"LF ends and no end on the last line", "[addresses]\nRemotePage=http://a/\n[database]\nHeroDbPassword=abcd1234",
       "http://a/", "abcd1234"},
      {"no section at all", "RemotePage=http://a/\r\nHeroDbPassword=abcd1234\r\n", "", ""},
      {"an unclosed section name", "[addresses\r\nRemotePage=http://a/\r\n", "", ""},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const std::string path = dir.program + "\\talvane.ini";
    ASSERT_TRUE(WriteFileWhole(path, c.file));
    const Settings s = LoadSettings(dir.program);
    EXPECT_EQ(s.remotePage, c.remotePage);
    // A null password selects the long-value case.
    if (c.password) {
      EXPECT_EQ(s.heroDbPassword.Reveal(), c.password);
    } else {
      EXPECT_EQ(s.heroDbPassword.Reveal(), std::string(1 << 20, 'p'));
    }
    // No case names an update page, so it stays empty throughout.
    EXPECT_EQ(s.updatePage, "");
    // The file must come back byte for byte, odd bytes and missing line ends included.
    EXPECT_EQ(ReadFileBytes(path), c.file);
  }
}

// A settings file that gives nothing to go on says why, so that the player hears of the settings and
// not of a hero table that seems damaged.
TEST(Settings, AFileThatGivesNothingToGoOnIsNamed) {
  struct Case {
    std::string what;
    std::function<void(const fs::path&)> make;
    std::string problem;  // a part of the problem; empty: none
  };
  std::vector<Case> cases = {
      {"a good file", [](const fs::path& p) { std::ofstream(p) << "[database]\nHeroDbPassword=abcd1234\n"; }, ""},
      {"no file", [](const fs::path&) {}, "there is no settings file"},
      {"no password", [](const fs::path& p) { std::ofstream(p) << "[addresses]\nRemotePage=http://a/\n"; },
       "names no HeroDbPassword"},
  };
  // Every odd file from OddFiles must give a problem naming talvane.ini.
  for (const testing::OddFile& odd : testing::OddFiles()) cases.push_back({odd.what, odd.make, "talvane.ini"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    // The "no file" case makes nothing, so this path is left absent.
    c.make(dir.host / "talvane.ini");
    const Settings s = LoadSettings(dir.program);
    if (c.problem.empty()) {
      EXPECT_EQ(s.problem, "");
    } else {
      // Only a part of the problem is matched; the whole text is streamed to show on failure.
      EXPECT_NE(s.problem.find(c.problem), std::string::npos) << s.problem;
    }
  }
}

TEST(Settings, TheStagedDefaultsCarryAnEightCharacterPassword) {
  // Reads the defaults in the source tree's data folder, whose place the build gives as
  // TALVANE_SOURCE_DIR.
  const Settings s = LoadSettings(FromHostPath(fs::path(TALVANE_SOURCE_DIR) / "data"));
  EXPECT_EQ(s.heroDbPassword.Reveal().size(), 8u);
  EXPECT_EQ(s.remotePage, "");
}

TEST(ProgramDir, WritableFolderWithSettingsIsPortable) {
  TempFolder install, data;
  ScopedEnv xdg("XDG_DATA_HOME", data.host.string());
  fs::create_directories(install.host / "bin");
  std::ofstream(install.host / "bin" / "talvane.ini") << "[database]\nHeroDbPassword=abcd1234\n";

  // A writable folder holding the settings file is the program's folder.
  EXPECT_EQ(ChooseProgramDir(install.host / "bin").value_or(fs::path()), install.host / "bin");
  // Choosing the portable folder must create nothing in the user data folder.
  EXPECT_TRUE(fs::is_empty(data.host));
}

TEST(ProgramDir, ReadOnlyInstallUsesTheSeededUserFolder) {
  TempFolder install, data;
  ScopedEnv xdg("XDG_DATA_HOME", data.host.string());
  fs::create_directories(install.host / "bin" / "t");
  std::ofstream(install.host / "bin" / "talvane.ini") << "[database]\nHeroDbPassword=abcd1234\n";
  std::ofstream(install.host / "bin" / "t" / "Ahri_Square_0.jpg") << "jpg";
  // The user's data folder, seeded once and never overwritten.
  fs::permissions(install.host / "bin", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // If a write still succeeds after write permission is removed, the test cannot see a read-only
  // folder and is skipped.
  if (std::ofstream(install.host / "bin" / "probe")) GTEST_SKIP() << "this user writes in read-only folders (root)";
  const fs::path chosen = ChooseProgramDir(install.host / "bin").value_or(fs::path());
  // The user folder is XDG_DATA_HOME/talvane.
  EXPECT_EQ(chosen, data.host / "talvane");
  EXPECT_TRUE(fs::exists(chosen / "t" / "Ahri_Square_0.jpg"));
  // Changes the user's copy, then chooses again to check that seeding does not overwrite it.
  std::ofstream(chosen / "talvane.ini") << "[database]\nHeroDbPassword=changed1\n";
  ASSERT_TRUE(ChooseProgramDir(install.host / "bin"));
  EXPECT_EQ(LoadSettings(FromHostPath(chosen)).heroDbPassword.Reveal(), "changed1");
  // Gives the owner back the write permission removed above.
  fs::permissions(install.host / "bin", fs::perms::owner_write, fs::perm_options::add);
}

TEST(ProgramDir, ADataFolderThatCannotBeMadeIsNamed) {
  TempFolder install, data;
  std::ofstream(data.host / "plain file") << "in the way";
  // XDG_DATA_HOME names a plain file, so no folder can be made beneath it.
  ScopedEnv xdg("XDG_DATA_HOME", (data.host / "plain file").string());
  fs::create_directories(install.host / "bin");
  const Result<fs::path> chosen = ChooseProgramDir(install.host / "bin");
  ASSERT_FALSE(chosen);
  EXPECT_NE(chosen.reason().find("cannot make the data folder " + (data.host / "plain file" / "talvane").string()),
            std::string::npos)
      << chosen.reason();
}

TEST(ProgramDir, SeedsFromTheSharedInstallFolder) {
  TempFolder install, data;
  ScopedEnv xdg("XDG_DATA_HOME", data.host.string());
  // The bin folder has no settings file, so the seed comes from share/talvane beside it.
  fs::create_directories(install.host / "bin");
  fs::create_directories(install.host / "share" / "talvane" / "he");
  std::ofstream(install.host / "share" / "talvane" / "talvane.ini") << "[database]\nHeroDbPassword=abcd1234\n";
  std::ofstream(install.host / "share" / "talvane" / "he" / "s.zip") << "zip";
  const fs::path chosen = ChooseProgramDir(install.host / "bin").value_or(fs::path());
  EXPECT_EQ(chosen, data.host / "talvane");
  // Subfolders of the shared folder are copied as well as the settings file.
  EXPECT_TRUE(fs::exists(chosen / "he" / "s.zip"));
  EXPECT_EQ(LoadSettings(FromHostPath(chosen)).heroDbPassword.Reveal(), "abcd1234");
}

}  // namespace
}  // namespace talvane
