/*
 * Table-driven tests of the package-list operations (withdraw, restore, cut, add, remove, stock,
 * read) on two files under a fresh GameFolder: the list at Game/ClientZips.txt and the stash at
 * Cross/Teni.txt. Most tests seed both files, run one operation with game.program as the game
 * root, and compare both files byte for byte afterwards. A program line is one that starts with
 * "Logz\" in exactly that case; any other line, including "LOGZ\" or "logz\", is a game line and
 * is never moved. Later tests cover failures that must leave both files untouched, the order
 * withdraw, add, restore, and threads racing on one list.
 */
#include "game/mount_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "platform/files.h"
#include "tests/game/game_folder_fixture.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

using Op = std::function<void(const std::string& gameRoot)>;
// In the case tables kNone means the file does not exist, before or after, while "" is an existing
// empty file; "withdraw from a missing list" expects "" for both files, so withdraw creates them.
const std::nullopt_t kNone = std::nullopt;

// Each Op wraps one operation in an EXPECT_TRUE, so a failing status is reported inside the case
// named by SCOPED_TRACE rather than ignored.
TEST(MountList, OperationsOnTheFiles) {
  const Op withdraw = [](const std::string& g) { EXPECT_TRUE(WithdrawModLines(g)); };
  const Op restore = [](const std::string& g) { EXPECT_TRUE(RestoreModLines(g)); };
  const Op cut = [](const std::string& g) { EXPECT_TRUE(CutModLines(g)); };
  // add and remove capture their arguments by value, so each table row holds a self-contained call
  // that outlives the factory lambda.
  auto add = [](std::string file, std::string match) -> Op {
    return [=](const std::string& g) { EXPECT_TRUE(AddModLine(file, match, g)); };
  };
  auto remove = [](std::string match) -> Op {
    return [=](const std::string& g) { EXPECT_TRUE(RemoveModLine(match, g)); };
  };
  // The lambda passed to RestoreStockMountList returns the stock text; with "" the case below
  // expects the game lines kept with a final break and the program lines and stash gone, not an
  // empty list.
  auto stock = [](std::string text) -> Op {
    return [=](const std::string& g) { EXPECT_TRUE(RestoreStockMountList(g, [=] { return text; })); };
  };

  // Example row "add to an empty list": list "" becomes "\r\nLogz\ditu3.zip\r\n", a bare break
  // before the added line; "add after a last line without a break" turns "A" into
  // "A\r\nLogz\ditu3.zip\r\n".
  struct Case {
    const char* what;
    std::optional<std::string> list, stash;
    Op op;
    std::optional<std::string> listAfter, stashAfter;
  } cases[] = {
      {"withdraw sorts the program lines into the stash", "A\r\nLogz\\he3.zip\r\nB\r\nLogz\\ditu2.zip", kNone, withdraw,
       "A\r\nB\r\n", "Logz\\he3.zip\r\nLogz\\ditu2.zip\r\n"},
      {"withdraw keeps empty lines between game lines", "A\r\n\r\nB", kNone, withdraw, "A\r\n\r\nB\r\n", ""},
      // Closed before the start-up put the stash back: the waiting lines are not lost.
      {"withdraw before the restore keeps the stash", "A\r\n", "Logz\\he3.zip\r\n", withdraw, "A\r\n",
       "Logz\\he3.zip\r\n"},
      {"withdraw replaces a stash when the list has program lines", "A\r\nLogz\\ditu1.zip", "Logz\\he3.zip\r\n",
       withdraw, "A\r\n", "Logz\\ditu1.zip\r\n"},
      {"capital LOGZ is a game line", "LOGZ\\x.zip\r\n", kNone, withdraw, "LOGZ\\x.zip\r\n", ""},
      {"withdraw from a missing list", kNone, kNone, withdraw, "", ""},
      {"restore appends the stash", "A\r\nB\r\n", "Logz\\he1.zip\r\n", restore, "A\r\nB\r\nLogz\\he1.zip\r\n", kNone},
      {"restore after a last line without a break", "A\r\nB", "Logz\\he1.zip\r\n", restore,
       "A\r\nB\r\nLogz\\he1.zip\r\n", kNone},
      {"restore onto an empty list", "", "Logz\\he1.zip\r\n", restore, "Logz\\he1.zip\r\n", kNone},
      {"restore onto a missing list", kNone, "Logz\\he1.zip\r\n", restore, "Logz\\he1.zip\r\n", kNone},
      {"restore drops the stash while a Logz\\he line is in", "A\r\nLogz\\he1.zip\r\n", "Logz\\he1.zip\r\n", restore,
       "A\r\nLogz\\he1.zip\r\n", kNone},
      {"restore looks only for Logz\\he", "Logz\\ditu1.zip\r\n", "Logz\\he1.zip\r\n", restore,
       "Logz\\ditu1.zip\r\nLogz\\he1.zip\r\n", kNone},
      {"restore of an empty stash", "A\r\n", "", restore, "A\r\n", kNone},
      {"restore without a stash", "A", kNone, restore, "A", kNone},
      {"cut at the first program line", "A\r\nLogz\\he1.zip\r\nB\r\n", kNone, cut, "A\r\n", kNone},
      {"cut leaves a list without program lines alone", "A\r\nB", kNone, cut, "A\r\nB", kNone},
      {"add appends", "A\r\n", kNone, add("ditu3.zip", "Logz\\ditu"), "A\r\nLogz\\ditu3.zip\r\n", kNone},
      {"add after a last line without a break", "A", kNone, add("ditu3.zip", "Logz\\ditu"), "A\r\nLogz\\ditu3.zip\r\n",
       kNone},
      {"add to an empty list", "", kNone, add("ditu3.zip", "Logz\\ditu"), "\r\nLogz\\ditu3.zip\r\n", kNone},
      {"add to a missing list", kNone, kNone, add("ditu3.zip", "Logz\\ditu"), "\r\nLogz\\ditu3.zip\r\n", kNone},
      {"add replaces the kind's line in place", "A\r\nLogz\\ditu1.zip\r\nB\r\n", kNone, add("ditu3.zip", "Logz\\ditu"),
       "A\r\nLogz\\ditu3.zip\r\nB\r\n", kNone},
      {"add replaces only the first of two equal lines", "Logz\\my.zip\r\nA\r\nLogz\\my.zip\r\n", kNone,
       add("my.zip", "Logz\\my.zip"), "Logz\\my.zip\r\nA\r\nLogz\\my.zip\r\n", kNone},
      {"remove takes the line and the break before it", "A\r\nLogz\\he2.zip\r\nB\r\n", kNone, remove("Logz\\he"),
       "A\r\nB\r\n", kNone},
      {"remove of the first line keeps the break after it", "Logz\\he2.zip\r\nA\r\n", kNone, remove("Logz\\he"),
       "\r\nA\r\n", kNone},
      {"remove without the line does not write", "A\r\nB", kNone, remove("Logz\\he"), "A\r\nB", kNone},
      {"remove takes only the first of two equal lines", "A\r\nLogz\\he2.zip\r\nB\r\nLogz\\he2.zip\r\n", kNone,
       remove("Logz\\he"), "A\r\nB\r\nLogz\\he2.zip\r\n", kNone},
      {"remove while the lines wait in the stash takes it from there", "A\r\n",
       "Logz\\ditu1.zip\r\nLogz\\he2.zip\r\nLogz\\he5.zip\r\n", remove("Logz\\he"), "A\r\n",
       "Logz\\ditu1.zip\r\nLogz\\he5.zip\r\n"},
      {"remove of the stash's first line leaves no empty line", "A\r\n", "Logz\\he2.zip\r\nLogz\\ditu1.zip\r\n",
       remove("Logz\\he"), "A\r\n", "Logz\\ditu1.zip\r\n"},
      {"remove finds it in the list first and leaves the stash", "A\r\nLogz\\he2.zip\r\n", "Logz\\he3.zip\r\n",
       remove("Logz\\he"), "A\r\n", "Logz\\he3.zip\r\n"},
      {"stock list replaces the list", "A\r\nLogz\\he1.zip\r\n", "Logz\\x.zip\r\n", stock("S1\r\nS2\r\n"),
       "S1\r\nS2\r\n", kNone},
      {"no stock text keeps the game lines", "A\r\nLogz\\he1.zip\r\nB", "Logz\\x.zip\r\n", stock(""), "A\r\nB\r\n",
       kNone},
  };
  // A new GameFolder per case keeps one row's files from leaking into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    game.SetList(c.list);
    // SetStash with kNone leaves the stash absent, which is how rows state there is no stash.
    game.SetStash(c.stash);
    c.op(game.program);
    // Comparing optionals makes a kNone expectation fail if the operation left a file behind, such
    // as a stash after restore.
    EXPECT_EQ(game.List(), c.listAfter);
    EXPECT_EQ(game.Stash(), c.stashAfter);
  }
}

// Lists as players' editors and scripts leave them, and files that must not be rewritten: no
// operation loses a game line, each line end is kept as the file writes it, and a file that holds
// a zero byte or is read-only is left as it is, with the operation failing.
TEST(MountList, NoOperationLosesAGameLine) {
  // The explicit length 22 keeps the embedded zero byte; built from the literal alone the string
  // would stop at it and hold only "A\r\nB".
  const std::string zero("A\r\nB\0C\r\nLogz\\he1.zip\r\n", 22);
  // Row "withdraw from a list with LF ends" shows the split in line ends: the list keeps "\n"
  // while the stash is written with "\r\n"; with mixed ends the rewritten list gets "\r\n" on
  // every line.
  struct Case {
    const char* what;
    std::optional<std::string> list, stash;
    std::function<Status(const std::string&)> op;
    std::optional<std::string> listAfter, stashAfter;
    // fails marks rows where the operation must return a failing status; every such row also
    // expects both files exactly as seeded.
    bool fails;
  } cases[] = {
      {"withdraw from a list with LF ends", "A\nLogz\\he3.zip\nB\n", kNone, WithdrawModLines, "A\nB\n",
       "Logz\\he3.zip\r\n", false},
      {"cut of a list with LF ends", "A\nB\nLogz\\he1.zip\nC\n", kNone, CutModLines, "A\nB\n", kNone, false},
      {"add under a match in a list with LF ends", "A\nLogz\\ditu1.zip\nB\n", kNone,
       [](const std::string& g) { return AddModLine("ditu3.zip", "Logz\\ditu", g); }, "A\nLogz\\ditu3.zip\nB\n", kNone,
       false},
      {"add to a list with LF ends", "A\nB", kNone,
       [](const std::string& g) { return AddModLine("ditu3.zip", "Logz\\ditu", g); }, "A\nB\nLogz\\ditu3.zip\n", kNone,
       false},
      {"remove from a list with LF ends", "A\nLogz\\he2.zip\nB\n", kNone,
       [](const std::string& g) { return RemoveModLine("Logz\\he", g); }, "A\nB\n", kNone, false},
      {"restore into a list with LF ends", "A\nB\n", "Logz\\he1.zip\r\n", RestoreModLines, "A\nB\nLogz\\he1.zip\n",
       kNone, false},
      {"withdraw from a list of mixed ends keeps the lines beside a bare LF", "A\r\nB\nLogz\\he1.zip\r\nC\n", kNone,
       WithdrawModLines, "A\r\nB\r\nC\r\n", "Logz\\he1.zip\r\n", false},
      // "中" in UTF-8 ends the line with a byte that would begin a GBK character: the line end after
      // it is still a line end.
      {"withdraw after a line ending in half a character", "A\xe4\xb8\xad\r\nLogz\\he1.zip\r\n", kNone,
       WithdrawModLines, "A\xe4\xb8\xad\r\n", "Logz\\he1.zip\r\n", false},
      {"cut after a line ending in half a character", "A\xad\r\nLogz\\he1.zip\r\nB\r\n", kNone, CutModLines,
       "A\xad\r\n", kNone, false},
      {"remove after a line ending in half a character", "A\xad\r\nLogz\\he2.zip\r\nB\r\n", kNone,
       [](const std::string& g) { return RemoveModLine("Logz\\he", g); }, "A\xad\r\nB\r\n", kNone, false},
      {"a zero byte in the list: withdraw leaves it", zero, kNone, WithdrawModLines, zero, kNone, true},
      {"a zero byte in the list: add leaves it", zero, kNone,
       [](const std::string& g) { return AddModLine("ditu3.zip", "Logz\\ditu", g); }, zero, kNone, true},
      {"a zero byte in the list: cut leaves it", zero, kNone, CutModLines, zero, kNone, true},
      {"a zero byte in the list: remove leaves it", zero, "Logz\\he2.zip\r\n",
       [](const std::string& g) { return RemoveModLine("Logz\\he", g); }, zero, "Logz\\he2.zip\r\n", true},
      {"a zero byte in the list: the stock list leaves it", zero, kNone,
       [](const std::string& g) { return RestoreStockMountList(g, [] { return std::string("S\r\n"); }); }, zero, kNone,
       true},
      {"a zero byte in the stash: restore leaves both", "A\r\n", std::string("Logz\\he1.zip\0\r\n", 15),
       RestoreModLines, "A\r\n", std::string("Logz\\he1.zip\0\r\n", 15), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    game.SetList(c.list);
    game.SetStash(c.stash);
    // The operation's own Status is kept here, unlike the first test, so failure can be checked
    // rather than always expected to succeed.
    const Status done = c.op(game.program);
    // !done is true when the operation failed; the reason is printed so an unexpected result shows
    // why.
    EXPECT_EQ(!done, c.fails) << done.reason();
    EXPECT_EQ(game.List(), c.listAfter);
    EXPECT_EQ(game.Stash(), c.stashAfter);
  }
}

// A plain file named Cross stands where the stash folder goes, so the stash cannot be written;
// withdraw must fail and the list must still hold its program line.
TEST(MountList, TheLinesStayInTheListWhenTheStashCannotBeWritten) {
  GameFolder game;
  fs::remove_all(game.host / "Cross");
  // The temporary ofstream writes and closes at the end of this statement, before the list is set.
  std::ofstream(game.host / "Cross") << "a file where the folder should be";
  game.SetList("A\r\nLogz\\he1.zip\r\n");
  EXPECT_FALSE(WithdrawModLines(game.program));
  EXPECT_EQ(game.List(), "A\r\nLogz\\he1.zip\r\n");
}

TEST(MountList, AReadOnlyListIsLeftAsItIs) {
  GameFolder game;
  game.SetList("A\r\nLogz\\ditu1.zip\r\n");
  // The mode keeps only read bits, so no one may write the list.
  fs::permissions(game.host / "Game" / "ClientZips.txt", fs::perms::owner_read | fs::perms::group_read);
  const Status added = AddModLine("ditu3.zip", "Logz\\ditu", game.program);
  EXPECT_FALSE(added);
  // The reason must say read-only, not a generic write error.
  EXPECT_NE(added.reason().find("read-only"), std::string::npos) << added.reason();
  EXPECT_FALSE(WithdrawModLines(game.program));
  EXPECT_EQ(game.List(), "A\r\nLogz\\ditu1.zip\r\n");
  // Withdraw fails here as well, and no stash file appears.
  EXPECT_EQ(game.Stash(), kNone) << "nothing is stashed from a list that cannot give its lines up";
  // The list keeps its read-only mode after both failed calls.
  EXPECT_TRUE(IsReadOnlyFile(MountListPath(game.program)));
}

// A list or stash that cannot be read is no empty file: every operation that reads it refuses, names
// it, and leaves both files as they were. Written back as empty, the list would lose the game's
// lines, and the stash the program's.
TEST(MountList, AFileThatCannotBeReadIsLeftAsItIs) {
  // This stash content is seeded when the list is the odd file, so a change to the stash would
  // show.
  const std::string stash = "Logz\\he1.zip\r\nLogz\\ditu1.zip\r\n";
  struct Case {
    const char* what;
    bool oddList;  // else the stash is the odd one
    std::function<Status(const std::string&)> op;
  };
  // The rows cover every operation that reads the list, and each that also reads the stash gets a
  // second row for it.
  const Case cases[] = {
      {"withdraw, the list", true, [](const std::string& g) { return WithdrawModLines(g); }},
      {"withdraw, the stash", false, [](const std::string& g) { return WithdrawModLines(g); }},
      {"restore, the list", true, [](const std::string& g) { return RestoreModLines(g); }},
      {"restore, the stash", false, [](const std::string& g) { return RestoreModLines(g); }},
      {"cut", true, [](const std::string& g) { return CutModLines(g); }},
      {"add, the list", true, [](const std::string& g) { return AddModLine("ditu3.zip", "Logz\\ditu", g); }},
      {"add, the stash", false, [](const std::string& g) { return AddModLine("ditu3.zip", "Logz\\ditu", g); }},
      {"remove, the list", true, [](const std::string& g) { return RemoveModLine("Logz\\yan", g); }},
      {"remove, the stash", false, [](const std::string& g) { return RemoveModLine("Logz\\yan", g); }},
      {"stock", true, [](const std::string& g) { return RestoreStockMountList(g, nullptr); }},
  };
  // Each operation is crossed with each entry of testing::OddFiles(), and both names go into the
  // trace.
  for (const Case& c : cases) {
    for (const testing::OddFile& odd : testing::OddFiles()) {
      SCOPED_TRACE(std::string(c.what) + ": " + odd.what);
      GameFolder game;
      // oddList picks the list path, otherwise the stash path Cross/Teni.txt.
      const fs::path oddPath = c.oddList ? game.host / "Game" / "ClientZips.txt" : game.host / "Cross" / "Teni.txt";
      // The file that is not odd gets ordinary content, so the check at the end can see whether it
      // was rewritten.
      if (c.oddList) {
        game.SetStash(stash);
      } else {
        game.SetList("A\r\nB\r\n");
      }
      odd.make(oddPath);
      // The entry's type is recorded so the check below catches an operation that deletes or
      // replaces the odd entry.
      const fs::file_type made = testing::EntryType(oddPath);
      // before holds the other, ordinary file as it was seeded.
      const std::optional<std::string> before = c.oddList ? game.Stash() : game.List();
      const Status done = c.op(game.program);
      EXPECT_FALSE(done);
      // The reason must contain the odd file's full path.
      EXPECT_NE(done.reason().find(oddPath.string()), std::string::npos) << done.reason();
      EXPECT_EQ(testing::EntryType(oddPath), made);
      EXPECT_EQ(c.oddList ? game.Stash() : game.List(), before);
    }
  }
}

// ReadModLines returns the program lines of the list as listed and of the stash as parked, in file
// order and without line ends; both files must be unchanged afterwards.
TEST(MountList, ReadModLinesGivesTheProgramLinesOfBothFilesAndChangesNothing) {
  struct Case {
    const char* what;
    std::optional<std::string> list, stash;
    std::vector<std::string> listed, parked;
  } cases[] = {
      {"lines in the list",
       "A\r\nLogz\\ditu1.zip\r\nB\r\nLogz\\my.zip\r\n",
       std::nullopt,
       {"Logz\\ditu1.zip", "Logz\\my.zip"},
       {}},
      {"lines parked", "A\r\n", "Logz\\he1.zip\r\nLogz\\yan2.zip\r\n", {}, {"Logz\\he1.zip", "Logz\\yan2.zip"}},
      {"bare line feeds, no last line end", "A\nLogz\\jiemain3.zip", std::nullopt, {"Logz\\jiemain3.zip"}, {}},
      {"no list at all", std::nullopt, std::nullopt, {}, {}},
      {"the mark in another letter case is no program line", "logz\\x.zip\r\nLOGZ\\y.zip\r\n", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    game.SetList(c.list);
    game.SetStash(c.stash);
    // Row "bare line feeds, no last line end" gives listed {"Logz\jiemain3.zip"}: the last line
    // counts even with no break after it.
    const Result<ModLines> lines = ReadModLines(game.program);
    ASSERT_TRUE(lines) << lines.reason();
    EXPECT_EQ(lines->listed, c.listed);
    EXPECT_EQ(lines->parked, c.parked);
    EXPECT_EQ(game.List(), c.list);
    EXPECT_EQ(game.Stash(), c.stash);
  }
  // A list that cannot be read is no list without lines.
  GameFolder game;
  // A directory at the list path makes reading fail; the result must fail and name the path
  // instead of returning empty lines.
  fs::create_directory(game.host / "Game" / "ClientZips.txt");
  const Result<ModLines> unread = ReadModLines(game.program);
  ASSERT_FALSE(unread);
  EXPECT_NE(unread.reason().find((game.host / "Game" / "ClientZips.txt").string()), std::string::npos)
      << unread.reason();
}

// With the Cross folder removed the withdraw still succeeds and the stash appears, so the folder
// is created.
TEST(MountList, WithdrawMakesAMissingCrossFolder) {
  GameFolder game;
  fs::remove_all(game.host / "Cross");
  game.SetList("A\r\nLogz\\he1.zip\r\n");
  EXPECT_TRUE(WithdrawModLines(game.program));
  EXPECT_EQ(game.Stash(), "Logz\\he1.zip\r\n");
  EXPECT_EQ(game.List(), "A\r\n");
}

// A pack installed while the program's lines wait in the stash (the window closed, or a match
// running) must come back with them, once, and in the place of its kind's earlier line.
TEST(MountList, AnAddWhileTheLinesWaitInTheStashComesBackOnce) {
  // Each row withdraws, adds, then restores. In row "another pack of a stashed kind" the stash
  // after withdraw is he1, ditu2; adding ditu1 with match "Logz\ditu" replaces ditu2 in the stash
  // in place, the list stays "A\r\n", and restore appends he1 then ditu1.
  struct Case {
    const char* what;
    std::string list;
    std::string added, match;
    std::string listAfterAdd;
    std::optional<std::string> stashAfterAdd;
    std::string listAfterRestore;
  } cases[] = {
      {"the withdrawn line itself", "A\r\nLogz\\ditu1.zip\r\n", "ditu1.zip", "Logz\\ditu", "A\r\n",
       "Logz\\ditu1.zip\r\n", "A\r\nLogz\\ditu1.zip\r\n"},
      {"another pack of a stashed kind", "A\r\nLogz\\he1.zip\r\nLogz\\ditu2.zip\r\n", "ditu1.zip", "Logz\\ditu",
       "A\r\n", "Logz\\he1.zip\r\nLogz\\ditu1.zip\r\n", "A\r\nLogz\\he1.zip\r\nLogz\\ditu1.zip\r\n"},
      {"a kind not stashed", "A\r\nLogz\\he1.zip\r\n", "qita4.zip", "Logz\\qita", "A\r\n",
       "Logz\\he1.zip\r\nLogz\\qita4.zip\r\n", "A\r\nLogz\\he1.zip\r\nLogz\\qita4.zip\r\n"},
      {"an empty stash", "A\r\n", "my.zip", "Logz\\my.zip", "A\r\n", "Logz\\my.zip\r\n", "A\r\nLogz\\my.zip\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    game.SetList(c.list);
    EXPECT_TRUE(WithdrawModLines(game.program));
    // ASSERT stops the row if the add fails, since the later checks would only repeat that
    // failure.
    ASSERT_TRUE(AddModLine(c.added, c.match, game.program));
    EXPECT_EQ(game.List(), c.listAfterAdd);
    EXPECT_EQ(game.Stash(), c.stashAfterAdd);
    EXPECT_TRUE(RestoreModLines(game.program));
    EXPECT_EQ(game.List(), c.listAfterRestore);
    // Every restore here deletes the stash.
    EXPECT_EQ(game.Stash(), kNone);
  }
}

// With a "Logz\he" line in MountList the next restore drops the stash, so a line added then must go
// into MountList.
// A process ended between the two writes of a withdraw or a restore leaves lines in both files: a
// restore then puts back only what the list lacks, so no line comes back twice.
TEST(MountList, ARestoreBringsBackOnlyTheLinesTheListLacks) {
  struct Case {
    const char* what;
    std::string list, stash, after;
  };
  // Row "some of them listed": the list already has ditu1 and the stash has ditu1 and jm2, so the
  // restore appends only jm2.
  const std::vector<Case> cases = {
      {"every stashed line still listed", "Game\r\nLogz\\ditu1.zip\r\n", "Logz\\ditu1.zip\r\n",
       "Game\r\nLogz\\ditu1.zip\r\n"},
      {"some of them listed", "Game\r\nLogz\\ditu1.zip\r\n", "Logz\\ditu1.zip\r\nLogz\\jm2.zip\r\n",
       "Game\r\nLogz\\ditu1.zip\r\nLogz\\jm2.zip\r\n"},
      {"none of them listed", "Game\r\n", "Logz\\ditu1.zip\r\nLogz\\jm2.zip\r\n",
       "Game\r\nLogz\\ditu1.zip\r\nLogz\\jm2.zip\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    game.SetList(c.list);
    game.SetStash(c.stash);
    ASSERT_TRUE(RestoreModLines(game.program));
    EXPECT_EQ(game.List(), c.after);
    // The stash is deleted in every row, including the one where nothing was appended.
    EXPECT_EQ(game.Stash(), kNone);
  }
}

// The add goes into the list beside the "Logz\he" line and leaves the stash alone; the restore
// then keeps the list as it is and deletes the stash, so the stashed ditu2 line is dropped.
TEST(MountList, AnAddBesideAHeLineGoesIntoTheList) {
  GameFolder game;
  game.SetList("A\r\nLogz\\he1.zip\r\n");
  game.SetStash("Logz\\he1.zip\r\nLogz\\ditu2.zip\r\n");
  ASSERT_TRUE(AddModLine("ditu1.zip", "Logz\\ditu", game.program));
  EXPECT_EQ(game.List(), "A\r\nLogz\\he1.zip\r\nLogz\\ditu1.zip\r\n");
  EXPECT_EQ(game.Stash(), "Logz\\he1.zip\r\nLogz\\ditu2.zip\r\n");
  EXPECT_TRUE(RestoreModLines(game.program));
  EXPECT_EQ(game.List(), "A\r\nLogz\\he1.zip\r\nLogz\\ditu1.zip\r\n");
  EXPECT_EQ(game.Stash(), kNone);
}

// The stock operation removes the Game/Logz folder with the files in it, and writes the stock text
// as the list.
TEST(MountList, StockListDeletesTheModFolder) {
  GameFolder game;
  fs::create_directories(game.host / "Game" / "Logz");
  std::ofstream(game.host / "Game" / "Logz" / "he1.zip") << "zip";
  game.SetList("Logz\\he1.zip\r\n");
  EXPECT_TRUE(RestoreStockMountList(game.program, [] { return std::string("S\r\n"); }));
  EXPECT_FALSE(fs::exists(game.host / "Game" / "Logz"));
  EXPECT_EQ(game.List(), "S\r\n");
}

TEST(MountList, WorksOnTheFolderWhateverItsLetterCase) {
  GameFolder game;
  // The folder and list are renamed to lower case, so no file with the usual spelling exists.
  fs::rename(game.host / "Game", game.host / "game");
  std::ofstream(game.host / "game" / "clientzips.txt", std::ios::binary) << "A\r\n";
  EXPECT_TRUE(AddModLine("he1.zip", "Logz\\he", game.program));
  // Reading through MountListPath returns the updated text, so the path resolves to the lower-case
  // file that exists.
  EXPECT_EQ(ReadFileBytes(MountListPath(game.program)), "A\r\nLogz\\he1.zip\r\n");
  // The lower-case file remains after the add.
  EXPECT_TRUE(fs::exists(game.host / "game" / "clientzips.txt"));
}

// Cuts race with adds: every operation still sees and leaves a whole list, so the game's lines stay
// first and no line is torn or doubled.
TEST(MountList, CutsRacingAddsLeaveWholeLines) {
  GameFolder game;
  game.SetList("Game1\r\nGame2\r\n");
  std::vector<std::thread> threads;
  // Three threads each add 40 distinct lines and cut on i = 0, 7, 14, 21, 28 and 35, six cuts per
  // thread, so which added lines survive depends on timing.
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const std::string file = "c" + std::to_string(t) + "_" + std::to_string(i) + ".zip";
        EXPECT_TRUE(AddModLine(file, "Logz\\" + file, game.program));
        if (i % 7 == 0) EXPECT_TRUE(CutModLines(game.program));
      }
    });
  }
  for (auto& t : threads) t.join();
  // Only the shape of the list is checked, not a count, since the cuts race with the adds.
  const auto lines = SplitText(*game.List(), "\r\n");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Game1");
  EXPECT_EQ(lines[1], "Game2");
  std::set<std::string> seen;
  for (size_t i = 2; i < lines.size(); ++i) {
    // rfind with position 0 tests for the "Logz\c" prefix, so any torn or merged line fails here.
    EXPECT_EQ(lines[i].rfind("Logz\\c", 0), 0u) << lines[i];
    // set::insert returns false in .second for a line already seen, which marks a doubled line.
    EXPECT_TRUE(seen.insert(lines[i]).second) << "twice: " << lines[i];
  }
}

}  // namespace
}  // namespace talvane
