#include "platform/ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {

TEST(Ini, RoundTripWithGbkValuesAndAnyCase) {
  TempFolder root;
  const std::string file = root.program + "\\lj.ini";
  EXPECT_EQ(ReadIniValue(file, "lujin", "lujin"), "");  // no file yet
  const std::string& folder = GBK("D:\\Program Files\\腾讯游戏\\英雄联盟");
  ASSERT_TRUE(WriteIniValue(file, "lujin", "lujin", folder));
  EXPECT_EQ(ReadIniValue(file, "LUJIN", "LuJin"), folder);
  EXPECT_EQ(ReadFileText(file), "[lujin]\r\nlujin=" + folder + "\r\n");

  ASSERT_TRUE(WriteIniValue(file, "Lujin", "LUJIN", "E:\\Games"));  // replaces, keeps the stored names
  EXPECT_EQ(ReadFileText(file), "[lujin]\r\nlujin=E:\\Games\r\n");
  EXPECT_EQ(ReadIniValue(file, "lujin", "other"), "");
  EXPECT_EQ(ReadIniValue(file, "other", "lujin"), "");
}

TEST(Ini, KeepsEverythingElseOfAUsersFile) {
  TempFolder root;
  const std::string file = root.program + "\\pz.ini";
  ASSERT_TRUE(
      WriteFileWhole(file, "; applied skins\r\n[s]\r\nAhri = 3\r\nAnnie=\"2\"\r\nAhri=9\r\n\r\n[other]\r\nk=v\r\n"));
  struct Case {
    std::string key, expected;
  } reads[] = {
      {"ahri", "3"},   // blanks around the value go; the first of two equal keys wins
      {"Annie", "2"},  // one pair of enclosing quotes goes
      {"Garen", ""},
  };
  for (const auto& c : reads) EXPECT_EQ(ReadIniValue(file, "S", c.key), c.expected) << c.key;

  ASSERT_TRUE(WriteIniValue(file, "s", "Garen", "5"));
  EXPECT_EQ(ReadIniValue(file, "s", "Garen"), "5");
  EXPECT_EQ(ReadIniValue(file, "s", "Annie"), "2");
  EXPECT_EQ(ReadIniValue(file, "other", "k"), "v");
  const std::string saved = ReadFileText(file);
  EXPECT_NE(saved.find("; applied skins"), std::string::npos);
  EXPECT_LT(saved.find("[s]"), saved.find("[other]"));
}

// Files a player or another program left in odd shapes: each is read as the profile rules read it,
// and a write of one key keeps every other line the file had.
TEST(Ini, OddFilesAreReadAndKeptWhole) {
  TempFolder root;
  const std::string file = root.program + "\\pz.ini";
  const std::string longValue(1 << 20, 'v');
  struct Case {
    const char* what;
    std::string bytes;
    std::string annie;              // what [s] Annie reads
    std::vector<std::string> kept;  // texts the file still holds after Garen is written
  };
  const std::vector<Case> cases = {
      {"the section twice", "[s]\r\nAnnie=2\r\n[t]\r\nx=1\r\n[s]\r\nAnnie=7\r\nAhri=3\r\n", "2", {"x=1", "Ahri=3"}},
      {"a line of a megabyte", "[s]\r\nlong=" + longValue + "\r\nAnnie=4\r\n", "4", {longValue}},
      {"LF line ends and no last one", "[s]\nAhri=1\nAnnie=5", "5", {"Ahri=1"}},
      {"a byte-order mark", "\xEF\xBB\xBF[s]\r\nAnnie=6\r\n", "6", {}},
      {"bytes that are no GBK", "[s]\r\n\xFF\xFE=\x80\r\nAnnie=\x81\r\n", "\x81", {"\xFF\xFE=\x80"}},
      {"a key without a section", "Annie=9\r\n[s]\r\nAnnie=8\r\n", "8", {"Annie=9"}},
      // (a write drops the broken line itself)
      {"a section never closed", "[s\r\nAnnie=1\r\n[s]\r\nAnnie=3\r\n", "3", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileWhole(file, c.bytes));
    EXPECT_EQ(ReadIniValue(file, "s", "Annie"), c.annie);
    ASSERT_TRUE(WriteIniValue(file, "s", "Garen", "5"));
    EXPECT_EQ(ReadIniValue(file, "s", "Garen"), "5");
    EXPECT_EQ(ReadIniValue(file, "s", "Annie"), c.annie);
    const std::string saved = ReadFileBytes(file);
    for (const std::string& text : c.kept) EXPECT_NE(saved.find(text), std::string::npos) << text.substr(0, 40);
  }
}

// A user's file may hold a key twice; the first copy is the one read, before a write and after
// it, whichever key the write was for. (The saved file spells every copy as the first.)
TEST(Ini, AWriteKeepsTheFirstOfTwoEqualKeys) {
  const std::string text = "[s]\r\nAhri=3\r\nahri=9\r\n[t]\r\nk=1\r\nK=2\r\n";
  struct Case {
    const char* what;
    std::string section, key, value;
    std::string ahri, k;  // what [s] Ahri and [t] k read after the write
    std::string saved;
  } cases[] = {
      {"another key of the section", "s", "Garen", "5", "3", "1",
       "[s]\r\nAhri=3\r\nAhri=9\r\nGaren=5\r\n\r\n\r\n[t]\r\nk=1\r\nk=2\r\n"},
      {"a key of another section", "u", "x", "5", "3", "1",
       "[s]\r\nAhri=3\r\nAhri=9\r\n\r\n\r\n[t]\r\nk=1\r\nk=2\r\n\r\n\r\n[u]\r\nx=5\r\n"},
      {"the key itself: one entry, in the first copy's place and spelling", "S", "AHRI", "7", "7", "1",
       "[s]\r\nAhri=7\r\n\r\n\r\n[t]\r\nk=1\r\nk=2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder root;
    const std::string file = root.program + "\\pz.ini";
    ASSERT_TRUE(WriteFileWhole(file, text));
    ASSERT_TRUE(WriteIniValue(file, c.section, c.key, c.value));
    EXPECT_EQ(ReadIniValue(file, c.section, c.key), c.value);
    EXPECT_EQ(ReadIniValue(file, "s", "ahri"), c.ahri);
    EXPECT_EQ(ReadIniValue(file, "t", "K"), c.k);
    EXPECT_EQ(ReadFileText(file), c.saved);
  }
}

// What cannot be read whole is no empty file: a read fails with the cause, and a write changes
// nothing, where an empty file would have been rewritten with the one value alone.
TEST(Ini, AFileThatCannotBeReadIsNeitherReadNorWritten) {
  for (const testing::OddFile& odd : testing::OddFiles()) {
    SCOPED_TRACE(odd.what);
    TempFolder root;
    odd.make(root.host / "pz.ini");
    const std::filesystem::file_type made = testing::EntryType(root.host / "pz.ini");
    const Result<std::string> read = ReadIniValue(root.File("pz.ini"), "s", "Annie");
    ASSERT_FALSE(read);
    EXPECT_NE(read.reason().find((root.host / "pz.ini").string()), std::string::npos) << read.reason();
    const Status written = WriteIniValue(root.File("pz.ini"), "s", "Annie", "2");
    ASSERT_FALSE(written);
    EXPECT_NE(written.reason().find((root.host / "pz.ini").string()), std::string::npos) << written.reason();
    EXPECT_EQ(testing::EntryType(root.host / "pz.ini"), made);
  }
}

// The text ends at a zero byte, as the profile functions read it; written back, the file would lose
// every value behind it, so a write leaves it as it is.
TEST(Ini, AFileHoldingAZeroByteIsReadToItAndNeverRewritten) {
  TempFolder root;
  const std::string file = root.File("pz.ini");
  const std::string bytes("[s]\r\nAhri=2\r\n\0[s]\r\nAnnie=3\r\nGaren=4\r\n", 38);
  ASSERT_TRUE(WriteFileWhole(file, bytes));
  EXPECT_EQ(ReadIniValue(file, "s", "Ahri"), "2");
  EXPECT_EQ(ReadIniValue(file, "s", "Annie"), "");
  const Status written = WriteIniValue(file, "s", "Ahri", "5");
  EXPECT_FALSE(written);
  EXPECT_NE(written.reason().find("holds a zero byte"), std::string::npos) << written.reason();
  EXPECT_EQ(ReadFileBytes(file), bytes);
}

TEST(Ini, WriteNeedsTheFolder) {
  TempFolder root;
  EXPECT_FALSE(WriteIniValue(root.program + "\\missing\\pz.ini", "s", "Ahri", "2"));
}

}  // namespace
}  // namespace talvane
