// The journal on real files: a temporary game folder, a real encrypted cc.edb, the program's state
// folder of the test's own, and a loopback server where the stock list page matters.

#include "journal/journal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "game/game_own_list.h"
#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "heroes/change_history.h"
#include "heroes/skin_choice.h"
#include "journal/file_digest.h"
#include "journal/journal_format.h"
#include "packs/installed_packs.h"
#include "packs/pack_files.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "remote/remote_config.h"
#include "tests/game/game_folder_fixture.h"
#include "tests/support/dead_process.h"
#include "tests/support/hero_table_fixture.h"
#include "tests/support/log_folder.h"
#include "tests/support/loopback_server.h"

namespace talvane {
namespace {

namespace fs = std::filesystem;
using testing::RosterLine;

constexpr const char* kGameList = "Game\\a.zip\r\nGame\\b.zip\r\n";

std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteHost(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A zip's bytes: the signature, then enough bytes to be told apart.
std::string ZipBytes(const std::string& fill, size_t size = 2048) {
  std::string bytes = "PK\x03\x04";
  while (bytes.size() < size) bytes += fill;
  bytes.resize(size);
  return bytes;
}

// The plain GET the program reads its pages with.
std::string Get(const std::string& url) { return HttpGetBytes(url).value_or(std::string()); }

// The state folder, a game folder and a program folder with a real cc.edb, for one test.
struct JournalWorld : ::testing::Test, testing::HeroTableFixture {
  testing::LogFolder state;
  GameFolder game;

  void SetUp() override {
    Open({RosterLine("Ahri | 九尾妖狐—阿狸 | 九尾妖狐-a-b | mage"),
          RosterLine("Annie | 黑暗之女—安妮 | 黑暗之女-a-b-c-d | mage")});
    game.SetList(std::string(kGameList));
  }

  fs::path Logz() const { return game.host / "Game" / "Logz"; }
  fs::path Pz() const { return folder.host / "pz.ini"; }

  // Everything the journal follows, as bytes: the lists, pz.ini, every pack, the applied fields.
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    for (const fs::path& p : {game.host / "Game" / "ClientZips.txt", game.host / "Cross" / "Teni.txt", Pz()}) {
      files[p.filename().string()] = fs::exists(p) ? ReadHost(p) : "<none>";
    }
    if (fs::exists(Logz())) {
      for (const auto& entry : fs::directory_iterator(Logz())) {
        files["Logz/" + entry.path().filename().string()] = ReadHost(entry.path());
      }
    }
    HeroCursor cursor = table.Lock();
    for (int r = 1; r <= cursor.RecordCount(); ++r) {
      cursor.GoTo(r);
      files["record " + std::to_string(r)] =
          RecordValues(static_cast<int>(std::lround(cursor.ReadNumber(kAppliedSkin))),
                       static_cast<int>(std::lround(cursor.ReadNumber(kAppliedIndex))));
    }
    return files;
  }

  void AddPack(const std::string& name, const std::string& fill) {
    ASSERT_TRUE(EnsureModFolder(game.program));
    WriteHost(Logz() / name, ZipBytes(fill));
  }

  Result<UndoOutcome> Undo(int number = 0) { return UndoChange(number, table, "test undo"); }

  std::vector<JournalEntry> Entries() {
    Result<std::vector<JournalEntry>> entries = ProgramJournal().Entries();
    EXPECT_TRUE(entries) << entries.reason();
    return entries ? *entries : std::vector<JournalEntry>{};
  }
};

// Every kind of change, made through the core functions the window and talvane-cli call, comes
// back byte for byte with one undo; and the undo of that undo brings the change back.
TEST_F(JournalWorld, EveryKindOfChangeIsUndoneByteForByteAndRedoneByUndoingTheUndo) {
  struct Case {
    const char* name;
    std::function<void(JournalWorld&)> before;  // the state the change starts from
    std::function<void(JournalWorld&)> change;
  };
  const std::vector<Case> cases = {
      {"a line added to ClientZips.txt", [](JournalWorld&) {},
       [](JournalWorld& w) { ASSERT_TRUE(AddModLine("ditu3.zip", "Logz\\ditu", w.game.program)); }},
      {"a line removed", [](JournalWorld& w) { w.game.SetList(std::string(kGameList) + "Logz\\ditu2.zip\r\n"); },
       [](JournalWorld& w) { ASSERT_TRUE(RemoveModLine("Logz\\ditu", w.game.program)); }},
      {"the stash made (Teni.txt)",
       [](JournalWorld& w) { w.game.SetList(std::string(kGameList) + "Logz\\he2.zip\r\nLogz\\ditu2.zip\r\n"); },
       [](JournalWorld& w) { ASSERT_TRUE(WithdrawModLines(w.game.program)); }},
      {"the stash restored", [](JournalWorld& w) { w.game.SetStash(std::string("Logz\\he2.zip\r\n")); },
       [](JournalWorld& w) { ASSERT_TRUE(RestoreModLines(w.game.program)); }},
      {"a pack added (import)", [](JournalWorld&) {},
       [](JournalWorld& w) {
         WriteHost(w.folder.host / "my.zip", ZipBytes("m"));
         ASSERT_TRUE(ImportPackFile(Path::FromHost(w.folder.host / "my.zip"), w.game.program));
       }},
      {"a pack removed",
       [](JournalWorld& w) {
         w.AddPack("ditu2.zip", "d");
         w.game.SetList(std::string(kGameList) + "Logz\\ditu2.zip\r\n");
       },
       [](JournalWorld& w) { ASSERT_TRUE(RemoveInstalledPack(w.game.program, "ditu2.zip")); }},
      {"a skin applied (cc.edb, pz.ini, the custom skin's line)",
       [](JournalWorld& w) { w.game.SetList(std::string(kGameList) + "Logz\\he2.zip\r\n"); },
       [](JournalWorld& w) {
         ASSERT_TRUE(ApplySkinChoice(w.table, w.folder.program, w.game.program, 2, "Annie", 3).recorded);
       }},
      {"pz.ini rewritten", [](JournalWorld& w) { WriteHost(w.Pz(), "[s]\r\nAhri=2\r\n"); },
       [](JournalWorld& w) { ASSERT_TRUE(WriteAppliedSkinValue(w.folder.program, "Annie", 4)); }},
      {"every skin cleared",
       [](JournalWorld& w) {
         ASSERT_TRUE(RecordHeroSkin(w.table, w.folder.program, 1, "Ahri", 3));
         w.AddPack("he2.zip", "h");
         w.game.SetList(std::string(kGameList) + "Logz\\he2.zip\r\n");
         w.game.SetStash(std::string("Logz\\ditu1.zip\r\n"));
       },
       [](JournalWorld& w) {
         ASSERT_TRUE(ClearEverySkin(w.table, w.folder.program, w.game.program, [] { return std::string(kGameList); }));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Logz());
    fs::remove(Pz());
    game.SetList(std::string(kGameList));
    game.SetStash(std::nullopt);
    ASSERT_TRUE(table.Lock().SetAppliedSkinOfEveryRecord(1));
    c.before(*this);
    const std::map<std::string, std::string> before = Snapshot();
    c.change(*this);
    const std::map<std::string, std::string> after = Snapshot();
    ASSERT_NE(before, after);

    const Result<UndoOutcome> undone = Undo();
    ASSERT_TRUE(undone) << undone.reason();
    EXPECT_EQ(Snapshot(), before);

    // The undo is a change of its own: undone, the change is back.
    const int undo = Entries().back().number;
    const Result<UndoOutcome> redone = Undo(undo);
    ASSERT_TRUE(redone) << redone.reason();
    EXPECT_EQ(Snapshot(), after);
  }
}

// Undoing an older change undoes the later changes of the same files first, newest first; a
// change of other files stays.
TEST_F(JournalWorld, AnOlderChangeTakesTheLaterChangesOfItsFilesWithIt) {
  const std::map<std::string, std::string> start = Snapshot();
  ASSERT_TRUE(AddModLine("ditu3.zip", "Logz\\ditu", game.program));
  const int first = Entries().back().number;
  ASSERT_TRUE(WriteAppliedSkinValue(folder.program, "Ahri", 2));  // another file
  const std::string pz = ReadHost(Pz());
  ASSERT_TRUE(AddModLine("yan1.zip", "Logz\\yan", game.program));
  ASSERT_TRUE(AddModLine("ditu4.zip", "Logz\\ditu", game.program));
  const int last = Entries().back().number;

  const Result<UndoOutcome> undone = Undo(first);
  ASSERT_TRUE(undone) << undone.reason();
  EXPECT_EQ(undone->withIt, (std::vector<int>{last, last - 1}));
  EXPECT_EQ(*game.List(), start.at("ClientZips.txt"));
  EXPECT_EQ(ReadHost(Pz()), pz);
  // The next undo without a number is the pz.ini change, the last one not undone.
  const Result<UndoOutcome> next = Undo();
  ASSERT_TRUE(next) << next.reason();
  EXPECT_FALSE(fs::exists(Pz()));
  EXPECT_FALSE(Undo());  // nothing is left
}

// Each way a file can change behind the journal's back makes the undo refuse, naming the file and
// why, and change nothing.
TEST_F(JournalWorld, AChangeTheJournalCannotExplainIsRefusedNamingTheFile) {
  struct Case {
    const char* name;
    std::function<void(JournalWorld&)> change;  // journalled
    std::function<void(JournalWorld&)> tamper;  // not
    std::string file, why;
  };
  const std::vector<Case> cases = {
      {"the list rewritten",
       [](JournalWorld& w) { ASSERT_TRUE(AddModLine("ditu3.zip", "Logz\\ditu", w.game.program)); },
       [](JournalWorld& w) { w.game.SetList(std::string(kGameList) + "Game\\c.zip\r\n"); }, "ClientZips.txt", "holds"},
      {"the list deleted", [](JournalWorld& w) { ASSERT_TRUE(AddModLine("ditu3.zip", "Logz\\ditu", w.game.program)); },
       [](JournalWorld& w) { w.game.SetList(std::nullopt); }, "ClientZips.txt", "it is gone"},
      {"the deleted stash back",
       [](JournalWorld& w) {
         w.game.SetStash(std::string("Logz\\he2.zip\r\n"));
         ASSERT_TRUE(RestoreModLines(w.game.program));
       },
       [](JournalWorld& w) { w.game.SetStash(std::string("Logz\\qita1.zip\r\n")); }, "Teni.txt", "there again"},
      {"pz.ini edited", [](JournalWorld& w) { ASSERT_TRUE(WriteAppliedSkinValue(w.folder.program, "Ahri", 2)); },
       [](JournalWorld& w) { WriteHost(w.Pz(), "[s]\r\nAhri=5\r\n"); }, "pz.ini", "holds"},
      {"an added pack replaced",
       [](JournalWorld& w) {
         WriteHost(w.folder.host / "my.zip", ZipBytes("m"));
         ASSERT_TRUE(ImportPackFile(Path::FromHost(w.folder.host / "my.zip"), w.game.program));
       },
       [](JournalWorld& w) { WriteHost(w.Logz() / "my.zip", ZipBytes("x")); }, "my.zip", "holds"},
      {"an added pack deleted",
       [](JournalWorld& w) {
         WriteHost(w.folder.host / "my.zip", ZipBytes("m"));
         ASSERT_TRUE(ImportPackFile(Path::FromHost(w.folder.host / "my.zip"), w.game.program));
       },
       [](JournalWorld& w) { fs::remove(w.Logz() / "my.zip"); }, "my.zip", "it is gone"},
      {"a removed pack put back by hand",
       [](JournalWorld& w) {
         w.AddPack("ditu2.zip", "d");
         ASSERT_TRUE(RemoveInstalledPack(w.game.program, "ditu2.zip"));
       },
       [](JournalWorld& w) { WriteHost(w.Logz() / "ditu2.zip", ZipBytes("d")); }, "ditu2.zip", "there again"},
      {"a hero record written by another program",
       [](JournalWorld& w) { ASSERT_TRUE(RecordHeroSkin(w.table, w.folder.program, 2, "Annie", 3)); },
       [](JournalWorld& w) {
         HeroCursor cursor = w.table.Lock();
         cursor.GoTo(2);
         ASSERT_TRUE(cursor.Write(kAppliedSkin, 4));  // a write the journal does not see
       },
       "record of Annie", "skin 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Logz());
    fs::remove(Pz());
    game.SetList(std::string(kGameList));
    game.SetStash(std::nullopt);
    c.change(*this);
    c.tamper(*this);
    const std::map<std::string, std::string> tampered = Snapshot();
    const Result<UndoOutcome> undone = Undo();
    ASSERT_FALSE(undone);
    EXPECT_NE(undone.reason().find(c.file), std::string::npos) << undone.reason();
    EXPECT_NE(undone.reason().find("has changed since change"), std::string::npos) << undone.reason();
    EXPECT_NE(undone.reason().find(c.why), std::string::npos) << undone.reason();
    EXPECT_EQ(Snapshot(), tampered);
    // The refused change stays the one to undo.
    const std::vector<JournalEntry> entries = Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(LastUndoableEntry(entries), entries.back().number);
    fs::remove_all(state.logFile().parent_path() / "journal");  // the next case starts a journal anew
  }
}

// The program's bound: at most 200 entries; the oldest go first, the newest stays.
TEST_F(JournalWorld, TheJournalKeepsTheLastTwoHundredChanges) {
  for (int i = 1; i <= 205; ++i) {
    ASSERT_TRUE(AddModLine("ditu" + std::to_string(i) + ".zip", "Logz\\ditu", game.program));
  }
  const std::vector<JournalEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 200u);
  EXPECT_EQ(entries.front().number, 6);
  EXPECT_EQ(entries.back().number, 205);
  EXPECT_NE(entries.back().What().find("Logz\\ditu205.zip"), std::string::npos) << entries.back().What();
}

// A bound in bytes counts the packs kept for an undo: the oldest entries go with their copies,
// and an undo of a dropped change is refused.
TEST_F(JournalWorld, TheBoundInBytesCountsTheKeptPacks) {
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "ditu" + std::to_string(i) + ".zip";
    AddPack(name, std::to_string(i));
    WriteHost(Logz() / name, ZipBytes(std::to_string(i), 300 * 1024));
    ASSERT_TRUE(RemoveInstalledPack(game.program, name));
  }
  const Journal journal(JournalFolder(), JournalLimits{200, 700 * 1024});
  EXPECT_EQ(journal.KeepWithinBound(), 2);
  EXPECT_LE(journal.HeldBytes(), 700 * 1024);
  const std::vector<JournalEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(Undo(entries.front().number - 1));
  ASSERT_TRUE(Undo(entries.front().number));
  EXPECT_EQ(ReadHost(Logz() / "ditu3.zip"), ZipBytes("3", 300 * 1024));
}

// An entry left pending by a process that is gone is settled by what the file holds: the state
// after (made), the one before (not made), or neither (unexplained, and its undo refused).
TEST_F(JournalWorld, AnEntryLeftPendingByAStoppedProcessIsSettledByLooking) {
  const std::string list = game.program + "\\Game\\ClientZips.txt";
  const std::string after = std::string(kGameList) + "Logz\\ditu1.zip\r\n";
  struct Case {
    const char* name;
    std::string holds;
    bool made;
    bool unexplained;
  };
  for (const Case& c : {Case{"made", after, true, false}, Case{"not made", kGameList, false, false},
                        Case{"neither", "Game\\z.zip\r\n", false, true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(state.logFile().parent_path() / "journal");
    JournalEntry entry;
    entry.number = 1;
    entry.time = "2026-01-01T00:00:00Z";
    entry.action = "talvane-cli mount add ditu1.zip Logz\\ditu";
    entry.process = static_cast<int>(testing::EndedProcessId());
    JournalItem item;
    item.target = list;
    item.what = "ClientZips.txt: added";
    item.before = {true, static_cast<std::int64_t>(std::string(kGameList).size()), Sha256Hex(kGameList), kGameList};
    item.after = item.before;
    item.after.bytes.clear();
    item.pending = TargetState{true, static_cast<std::int64_t>(after.size()), Sha256Hex(after)};
    entry.items.push_back(item);
    WriteHost(state.logFile().parent_path() / "journal" / "entries" / "00000001.entry", FormatEntry(entry));
    game.SetList(c.holds);

    const std::vector<JournalEntry> entries = Entries();
    if (!c.made && !c.unexplained) {
      EXPECT_TRUE(entries.empty());  // a change never made is no change
      continue;
    }
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].items.size(), 1u);
    EXPECT_FALSE(entries[0].items[0].pending);
    EXPECT_EQ(entries[0].items[0].unexplained.empty(), !c.unexplained);
    const Result<UndoOutcome> undone = Undo(1);
    EXPECT_EQ(static_cast<bool>(undone), c.made) << undone.reason();
    if (c.made) EXPECT_EQ(*game.List(), kGameList);
  }
}

// The game's own list is kept the first time the program changes the folder; back to stock works
// from it when the stock list page cannot be had, and the current list is compared with it.
TEST_F(JournalWorld, TheKeptOwnListStandsInForTheStockPageAndShowsTheDifference) {
  ASSERT_TRUE(AddModLine("ditu3.zip", "Logz\\ditu", game.program));
  const Result<std::optional<std::string>> kept = ReadGameOwnList(game.program);
  ASSERT_TRUE(kept && *kept);
  EXPECT_EQ(**kept, kGameList);

  // The list changed since, by the program and by hand.
  game.SetList(std::string("Game\\a.zip\r\nGame\\c.zip\r\nLogz\\ditu3.zip\r\n"));
  const Result<MountListDifference> difference = CompareWithGameOwnList(game.program);
  ASSERT_TRUE(difference) << difference.reason();
  EXPECT_TRUE(difference->kept);
  EXPECT_EQ(difference->added, (std::vector<std::string>{"Game\\c.zip", "Logz\\ditu3.zip"}));
  EXPECT_EQ(difference->removed, (std::vector<std::string>{"Game\\b.zip"}));

  // The stock page is not there: the kept list is written.
  testing::LoopbackServer site;
  site.routes().Get("/stock.html", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
  site.routes().Get("/page.html", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("<div class=\"txtcont\"><p>Game\\s.zip<br />------<br /></p></div>", "text/html");
  });
  site.Start();
  StockListSource used = StockListSource::Page;
  ASSERT_TRUE(RestoreStockMountList(
      game.program, [&] { return StockTextFromPage(DecodeRemotePage(site.url("/stock.html"), Get)); }, &used));
  EXPECT_EQ(used, StockListSource::KeptCopy);
  EXPECT_EQ(*game.List(), kGameList);
  // A page that is there wins over the copy.
  ASSERT_TRUE(RestoreStockMountList(
      game.program, [&] { return StockTextFromPage(DecodeRemotePage(site.url("/page.html"), Get)); }, &used));
  EXPECT_EQ(used, StockListSource::Page);
  EXPECT_EQ(*game.List(), "Game\\s.zip\r\n");
}

// A list that already holds program lines when first seen is kept without them.
TEST_F(JournalWorld, AListFirstSeenWithProgramLinesIsKeptWithoutThem) {
  game.SetList(std::string("Game\\a.zip\r\nLogz\\he2.zip\r\nGame\\b.zip"));
  ASSERT_TRUE(RemoveModLine("Logz\\he", game.program));
  const Result<std::optional<std::string>> kept = ReadGameOwnList(game.program);
  ASSERT_TRUE(kept && *kept);
  EXPECT_EQ(**kept, "Game\\a.zip\r\nGame\\b.zip\r\n");
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Every field of an entry comes back from its file as it went in, bytes of every value included.
TEST(JournalFormat, AnEntryComesBackAsItWasWritten) {
  JournalEntry entry;
  entry.number = 42;
  entry.time = "2026-12-15T19:45:39Z";
  entry.action = "window: 应用皮肤 % -";
  entry.process = 4242;
  entry.undoes = {3, 7};
  JournalItem item;
  item.kind = TargetKind::Pack;
  item.target = "D:\\\xd3\xa2\xd0\xdb\\Game\\Logz\\my zip.zip";
  item.what = "-";
  item.before = {true, 12, "abc", std::string("a\0b\r\n", 5), "42-abc.zip", ""};
  item.pending = TargetState{true, 0, "*"};
  item.unexplained = "neither";
  entry.items = {item, JournalItem{TargetKind::Record, "x|1|Ahri", "", {true, 0, "", "", "", "3 2"}, {}, {}, ""}};
  const std::optional<JournalEntry> back = ParseEntry(FormatEntry(entry));
  ASSERT_TRUE(back);
  EXPECT_EQ(FormatEntry(*back), FormatEntry(entry));
  EXPECT_EQ(back->items[0].before.bytes, std::string("a\0b\r\n", 5));
  EXPECT_EQ(back->items[0].target, item.target);
  EXPECT_EQ(back->action, entry.action);
  // A file cut short is no entry.
  const std::string text = FormatEntry(entry);
  EXPECT_FALSE(ParseEntry(text.substr(0, text.size() - 5)));
}

}  // namespace
}  // namespace talvane
