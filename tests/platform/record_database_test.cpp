/*
 * Tests that the record database keeps its texts and numbers when the file is reopened, and that
 * its writes behave as promised. A database is built from a key, a table name, field specs and
 * records, then reopened with the same key and table name. Records and fields are numbered from 1.
 * A write of several numbers, or of several records, fails as a whole if any record or field
 * number is out of range. A failed build leaves the target file and its folder as they were, and
 * two forked processes writing at once must lose no write.
 */
#include "platform/record_database.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "tests/support/temp_folder.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {

// Each record value below pairs a text with a number: field 1 is read for its text, and field 2
// for its number.
const std::vector<FieldSpec> kFields{{GBK("名字"), FieldKind::Text}, {"Count", FieldKind::Number}};

TEST(RecordDatabase, KeepsTextsAndNumbersAcrossReopening) {
  TempFolder folder;
  const std::string path = folder.File("t.edb");
  ASSERT_TRUE(
      CreateRecordDatabase(path, "k3y", GBK("表"), kFields, {{{GBK("甲"), 0}, {"", 2}}, {{"b\"c'", 0}, {"", 2.5}}}));
  {
    OpenedDatabase opened = OpenRecordDatabase(path, "k3y", GBK("表"));
    ASSERT_TRUE(opened.database);
    RecordDatabase& db = *opened.database;
    ASSERT_EQ(db.RecordCount(), 2);
    ASSERT_EQ(db.Fields().size(), 2u);
    EXPECT_EQ(db.Fields()[0].name, GBK("名字"));
    EXPECT_EQ(db.Fields()[0].kind, FieldKind::Text);
    EXPECT_EQ(db.Fields()[1].kind, FieldKind::Number);
    EXPECT_EQ(db.ReadText(1, 1), GBK("甲"));
    EXPECT_EQ(db.ReadText(2, 1), "b\"c'");
    EXPECT_EQ(db.ReadNumber(2, 2), 2.5);
    EXPECT_TRUE(db.WriteText(2, 1, GBK("乙—丙")));
    EXPECT_TRUE(db.WriteNumbers(1, {{2, 7}}));
    EXPECT_FALSE(db.WriteNumbers(1, {{2, 8}, {1, 1}}));  // one bad field: nothing written
    // There are only two records, so record 3 is out of range and the write fails.
    EXPECT_FALSE(db.WriteNumbers(3, {{2, 8}}));
    EXPECT_EQ(db.ReadNumber(1, 2), 7);
    // Several records in one change: a bad one anywhere, and none is written.
    EXPECT_FALSE(db.WriteNumbersOfRecords({{1, {{2, 9}}}, {3, {{2, 9}}}}));
    EXPECT_EQ(db.ReadNumber(1, 2), 7);
    EXPECT_TRUE(db.WriteNumbersOfRecords({{1, {{2, 9}}}, {2, {{2, 3}}}}));
    EXPECT_EQ(db.ReadNumber(1, 2), 9);
    // Sets record 1 back to 7, the value the reopened database is checked for below.
    EXPECT_TRUE(db.WriteNumbersOfRecords({{1, {{2, 7}}}, {2, {{2, 2.5}}}}));
  }
  OpenedDatabase reopened = OpenRecordDatabase(path, "k3y", GBK("表"));
  ASSERT_TRUE(reopened.database);
  EXPECT_EQ(reopened.database->ReadText(2, 1), GBK("乙—丙"));
  EXPECT_EQ(reopened.database->ReadNumber(1, 2), 7);
  // The same file and key with another table name opens no database and reports NoTable.
  EXPECT_EQ(OpenRecordDatabase(path, "k3y", "other").error, DatabaseOpenError::NoTable);
}

TEST(RecordDatabase, ABuildReplacesTheTargetOnlyWhenComplete) {
  TempFolder folder;
  const std::string path = folder.File("t.edb");
  ASSERT_TRUE(WriteFileWhole(path, "old"));
  // A record with the wrong number of values fails the build, and the old file stays.
  EXPECT_FALSE(CreateRecordDatabase(path, "k", "t", kFields, {{{"a", 0}}}));
  EXPECT_EQ(ReadFileBytes(path), "old");
  // A single entry in the folder shows that the failed build left no other file beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.host), {}), 1);
  EXPECT_TRUE(CreateRecordDatabase(path, "k", "t", kFields, {}));
  OpenedDatabase opened = OpenRecordDatabase(path, "k", "t");
  ASSERT_TRUE(opened.database);
  EXPECT_EQ(opened.database->RecordCount(), 0);
}

// The window and talvane-cli may hold the same file open: a write that meets the other process's
// write waits its turn instead of failing.
TEST(RecordDatabase, TwoProcessesWritingAtOnceLoseNoWrite) {
  TempFolder folder;
  const std::string path = folder.File("t.edb");
  ASSERT_TRUE(CreateRecordDatabase(path, "k", "t", kFields, {{{"a", 0}, {"", 0}}, {{"b", 0}, {"", 0}}}));
  constexpr int kTurns = 40;
  const auto writes = [&](int record) {
    OpenedDatabase opened = OpenRecordDatabase(path, "k", "t");
    if (!opened.database) return false;
    bool ok = true;
    for (int i = 1; i <= kTurns; ++i) {
      // Putting `&& ok` last keeps every turn's write running after an earlier failure.
      ok = opened.database->WriteNumbers(record, {{2, i}}) && ok;
      ok = opened.database->WriteText(record, 1, std::to_string(i)) && ok;
    }
    return ok;
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // `_exit` ends the child without running exit handlers or the test framework's teardown, which
  // belong to the parent.
  if (child == 0) _exit(writes(2) ? 0 : 1);
  EXPECT_TRUE(writes(1));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write of the second process failed";

  OpenedDatabase reopened = OpenRecordDatabase(path, "k", "t");
  ASSERT_TRUE(reopened.database);
  for (const int record : {1, 2}) {
    // Each process's last turn wrote 40 to its own record, so both records must end at 40.
    EXPECT_EQ(reopened.database->ReadNumber(record, 2), kTurns) << record;
    EXPECT_EQ(reopened.database->ReadText(record, 1), std::to_string(kTurns)) << record;
  }
}

}  // namespace
}  // namespace talvane
