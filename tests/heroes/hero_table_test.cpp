#include "heroes/hero_table.h"

#include <gtest/gtest.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "heroes/hero_roster.h"
#include "platform/files.h"
#include "platform/sqlite/database_engine.h"
#include "tests/support/fake_message_boxes.h"
#include "tests/support/temp_folder.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {

using testing::FakeMessageBoxes;

const SecretText kPassword("Qw3rTy78");

std::vector<RosterHero> Heroes(int count) {
  std::vector<RosterHero> heroes;
  for (int i = 1; i <= count; ++i) {
    RosterHero h;
    h.key = "Hero" + std::to_string(i);
    h.displayName = GBK("称号—名字") + std::to_string(i);
    h.skinNames = GBK("经典-第二款-第三款-第四款");
    h.roles[i % 6] = true;
    h.roles[(i + 1) % 6] = i % 2 == 0;  // every other hero in two categories
    heroes.push_back(h);
  }
  return heroes;
}

struct HeroTableTest : ::testing::Test {
  TempFolder folder;
  std::string path = HeroDatabasePath(folder.program);
  FakeMessageBoxes boxes;
  HeroTable table;

  void Build(int count) { ASSERT_TRUE(BuildHeroDatabase(Heroes(count), path, kPassword.Reveal())); }
  void OpenOk() {
    ASSERT_TRUE(table.Open(path, kPassword, boxes));
    ASSERT_TRUE(boxes.shown.empty());
  }
};

TEST_F(HeroTableTest, ScanByNumberAndBySkippingVisitEveryRecordInOrder) {
  Build(130);  // more than a category view shows
  OpenOk();
  HeroCursor cursor = table.Lock();
  ASSERT_EQ(cursor.RecordCount(), 130);
  cursor.First();
  for (int i = 1; i <= cursor.RecordCount(); ++i) {
    ASSERT_EQ(cursor.RecordNumber(), i);
    ASSERT_EQ(cursor.ReadText(kHeroKey), "Hero" + std::to_string(i));
    ASSERT_EQ(cursor.ReadText(kDisplayName), GBK("称号—名字") + std::to_string(i));
    EXPECT_TRUE(NumberIs(cursor.ReadNumber(kAppliedSkin), 1));
    EXPECT_TRUE(NumberIs(cursor.ReadNumber(kAppliedIndex), 0));
    EXPECT_TRUE(NumberIs(cursor.ReadNumber(kHeroRoles[i % 6].field), 1));
    cursor.GoTo(i + 1);
  }
  cursor.First();
  for (int i = 1; i <= 130; ++i) {
    ASSERT_EQ(cursor.ReadText(kHeroKey), "Hero" + std::to_string(i));
    cursor.Skip();
  }
  EXPECT_EQ(cursor.RecordNumber(), 131);
  cursor.Skip(-130);
  EXPECT_EQ(cursor.ReadText(kHeroKey), "Hero1");
}

TEST_F(HeroTableTest, PastTheEndReadsEmptyAndWritesNothing) {
  Build(3);
  OpenOk();
  HeroCursor cursor = table.Lock();
  for (int position : {4, 5, 1000, 0}) {
    cursor.GoTo(position);
    EXPECT_EQ(cursor.RecordNumber(), position);
    for (int field = 1; field <= kHeroFieldCount; ++field) {
      EXPECT_EQ(cursor.ReadText(field), "") << position << " " << field;
      EXPECT_EQ(cursor.ReadNumber(field), 0) << position << " " << field;
    }
    EXPECT_FALSE(cursor.Write(kAppliedSkin, 2));
    EXPECT_FALSE(cursor.SetAppliedSkin(2));
  }
  cursor.GoTo(3);
  EXPECT_EQ(cursor.ReadText(kHeroKey), "Hero3");
  // Fields of the other kind, and fields that do not exist, read empty too.
  EXPECT_EQ(cursor.ReadText(kAppliedSkin), "");
  EXPECT_EQ(cursor.ReadNumber(kHeroKey), 0);
  EXPECT_EQ(cursor.ReadText(13), "");
  EXPECT_FALSE(cursor.Write(kDisplayName, 1));
  EXPECT_FALSE(cursor.Write(13, 1));
}

TEST_F(HeroTableTest, AnEmptyTableHasNoRecords) {
  Build(0);
  OpenOk();
  HeroCursor cursor = table.Lock();
  cursor.First();
  EXPECT_EQ(cursor.RecordCount(), 0);
  EXPECT_EQ(cursor.ReadText(kHeroKey), "");
  EXPECT_EQ(cursor.ReadNumber(kAppliedSkin), 0);
  EXPECT_FALSE(cursor.Write(kAppliedSkin, 1));
}

TEST_F(HeroTableTest, WritesReachTheFileAtOnceAndKeepTheAppliedIndexInStep) {
  Build(5);
  OpenOk();
  {
    HeroCursor cursor = table.Lock();
    cursor.GoTo(2);
    ASSERT_TRUE(cursor.SetAppliedSkin(2));
    ASSERT_TRUE(cursor.SetAppliedSkin(4));  // a later apply replaces the earlier one
    cursor.GoTo(5);
    ASSERT_TRUE(cursor.Write(kAppliedSkin, 3));
    ASSERT_TRUE(cursor.Write(kAppliedIndex, 2));
  }
  // A second connection sees the values while the first is still open: nothing waits for a save.
  HeroTable other;
  ASSERT_TRUE(other.Open(path, kPassword, boxes));
  HeroCursor cursor = other.Lock();
  struct Case {
    int record;
    double applied;
  } cases[] = {{1, 1}, {2, 4}, {3, 1}, {4, 1}, {5, 3}};
  for (const Case& c : cases) {
    cursor.GoTo(c.record);
    EXPECT_TRUE(NumberIs(cursor.ReadNumber(kAppliedSkin), c.applied)) << c.record;
    EXPECT_TRUE(NumberIs(cursor.ReadNumber(kAppliedIndex), c.applied - 1)) << c.record;
  }
  // Clearing every skin the way the clear button walks the table.
  cursor.First();
  for (int i = 0, n = cursor.RecordCount(); i < n; ++i) {
    ASSERT_TRUE(cursor.SetAppliedSkin(1));
    cursor.Skip(1);
  }
  for (cursor.First(); cursor.RecordNumber() <= cursor.RecordCount(); cursor.Skip()) {
    EXPECT_TRUE(NumberIs(cursor.ReadNumber(kAppliedSkin), 1));
    EXPECT_TRUE(NumberIs(cursor.ReadNumber(kAppliedIndex), 0));
  }
}

// A table written by another tool may store the numbers in any width, floats included.
TEST_F(HeroTableTest, ReadsNumbersStoredInAnyWidth) {
  const std::string hostPath = (folder.host / "cc.edb").string();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(hostPath.c_str(), &db), SQLITE_OK);
  ASSERT_TRUE(ApplyCipherKey(db, kPassword.Reveal()));
  const char* sql =
      "CREATE TABLE heroes (\"\xE8\x8B\xB1\xE6\x96\x87\xE5\x90\x8D\" VARCHAR(20), DisplayName TEXT, Unused TEXT,"
      " SkinNames CLOB, AppliedSkin REAL, RoleFighter TINYINT, RoleMage SMALLINT, RoleAssassin INTEGER,"
      " RoleTank BIGINT, RoleMarksman FLOAT, RoleSupport DOUBLE, \"\xE7\xBC\x96\xE5\xA5\xBD\" REAL);"
      "INSERT INTO heroes VALUES ('Ashe', 'x\xE2\x80\x94y', NULL, 'a-b-c', 2.0, 1, 0, 1, 0, 1.00000001, 0.9999, 1.0);"
      "INSERT INTO heroes VALUES ('Nami', 'p\xE2\x80\x94q', NULL, 'a', 1.5, NULL, 1, 0, 1, 0, 1.0, 0.5);";
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  OpenOk();
  {
    HeroCursor cursor = table.Lock();
    cursor.First();
    EXPECT_EQ(cursor.ReadText(kHeroKey), "Ashe");
    EXPECT_EQ(cursor.ReadText(kDisplayName), "x" + GBK("—") + "y");
    EXPECT_EQ(cursor.ReadText(kHeroUnused), "");
    EXPECT_TRUE(NumberIs(cursor.ReadNumber(kAppliedSkin), 2));
    EXPECT_TRUE(NumberIs(cursor.ReadNumber(kRoleFighter), 1));
    EXPECT_TRUE(NumberIs(cursor.ReadNumber(kRoleMarksman), 1));  // within the tolerance
    EXPECT_FALSE(NumberIs(cursor.ReadNumber(kRoleSupport), 1));  // outside it
    EXPECT_TRUE(NumberAbove(cursor.ReadNumber(kAppliedSkin), 1));
    cursor.GoTo(2);
    EXPECT_DOUBLE_EQ(cursor.ReadNumber(kAppliedSkin), 1.5);
    EXPECT_EQ(cursor.ReadNumber(kRoleFighter), 0);  // NULL reads as 0
    // A write into a float column reads back as the whole number written.
    ASSERT_TRUE(cursor.SetAppliedSkin(3));
  }
  table.Close(path);
  OpenOk();
  HeroCursor again = table.Lock();
  again.GoTo(2);
  EXPECT_TRUE(NumberIs(again.ReadNumber(kAppliedSkin), 3));
  EXPECT_TRUE(NumberIs(again.ReadNumber(kAppliedIndex), 2));
}

TEST_F(HeroTableTest, AnUnusableFileGivesAnEmptyTableTheMessageOnceAndStaysUntouched) {
  struct Case {
    const char* what;
    bool build;
    std::string garbage;  // replaces the file's bytes when not empty
    SecretText password;
  } cases[] = {
      {"missing", false, "", kPassword},
      {"wrong password", true, "", SecretText("Qw3rTy79")},
      {"empty password", true, "", SecretText("")},
      {"not a database", false, std::string(4096, 'x'), kPassword},
  };
  for (const Case& c : cases) {
    TempFolder caseFolder;
    const std::string casePath = HeroDatabasePath(caseFolder.program);
    if (c.build) {
      ASSERT_TRUE(BuildHeroDatabase(Heroes(3), casePath, kPassword.Reveal()));
    }
    if (!c.garbage.empty()) {
      ASSERT_TRUE(WriteFileWhole(casePath, c.garbage));
    }
    const std::string before = ReadFileBytes(casePath);

    FakeMessageBoxes caseBoxes;
    HeroTable caseTable;
    EXPECT_FALSE(caseTable.Open(casePath, c.password, caseBoxes)) << c.what;
    EXPECT_FALSE(caseTable.Open(casePath, c.password, caseBoxes)) << c.what;
    ASSERT_EQ(caseBoxes.shown.size(), 1u) << c.what;
    EXPECT_EQ(caseBoxes.shown[0].text, HeroDatabaseDamagedText());
    EXPECT_EQ(caseBoxes.shown[0].title, GBK("提示"));
    if (!c.password.empty()) {
      EXPECT_EQ(caseBoxes.shown[0].text.find(c.password.Reveal()), std::string::npos);
    }
    {
      HeroCursor cursor = caseTable.Lock();
      cursor.First();
      EXPECT_EQ(cursor.RecordCount(), 0) << c.what;
      EXPECT_EQ(cursor.ReadText(kHeroKey), "") << c.what;
      EXPECT_FALSE(cursor.SetAppliedSkin(2)) << c.what;
    }
    caseTable.Close(casePath);
    EXPECT_EQ(FileExists(casePath), c.build || !c.garbage.empty()) << c.what;
    EXPECT_EQ(ReadFileBytes(casePath), before) << c.what;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(caseFolder.host), {}), FileExists(casePath) ? 1 : 0)
        << c.what << ": no journal or other file is left beside it";
  }
}

TEST_F(HeroTableTest, ClosesOnlyTheFileItOpened) {
  Build(2);
  OpenOk();
  table.Close(folder.File("other.edb"));
  EXPECT_TRUE(table.IsOpen());
  table.Close(path);
  EXPECT_FALSE(table.IsOpen());
  EXPECT_EQ(table.Lock().RecordCount(), 0);
}

// The download worker finds a hero by key and resets it while the UI thread scans the grid; each
// positioned sequence must see only its own moves of the shared cursor.
TEST_F(HeroTableTest, PositionedSequencesOfTwoThreadsDoNotInterleave) {
  Build(40);
  OpenOk();
  std::atomic<int> mismatches{0};
  auto scanner = [&] {
    for (int round = 0; round < 30; ++round) {
      HeroCursor cursor = table.Lock();
      cursor.First();
      for (int i = 1; i <= cursor.RecordCount(); ++i) {
        std::this_thread::yield();
        if (cursor.ReadText(kHeroKey) != "Hero" + std::to_string(i)) ++mismatches;
        cursor.GoTo(i + 1);
      }
    }
  };
  auto resetter = [&] {
    for (int round = 0; round < 10; ++round) {
      const std::string wanted = "Hero" + std::to_string(40 - round);
      HeroCursor cursor = table.Lock();
      for (int i = 1; i <= cursor.RecordCount(); ++i) {
        cursor.GoTo(i);
        std::this_thread::yield();
        if (cursor.ReadText(kHeroKey) != wanted) continue;
        if (!cursor.SetAppliedSkin(round % 2 ? 1 : 3)) ++mismatches;
        if (cursor.RecordNumber() != i) ++mismatches;
        break;
      }
    }
  };
  std::thread a(scanner), b(resetter), c(scanner);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(mismatches.load(), 0);
  HeroCursor cursor = table.Lock();
  cursor.GoTo(40);  // round 0 set skin 3
  EXPECT_TRUE(NumberIs(cursor.ReadNumber(kAppliedSkin), 3));
  EXPECT_TRUE(NumberIs(cursor.ReadNumber(kAppliedIndex), 2));
}

}  // namespace
}  // namespace talvane
