#include "doctor/doctor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "doctor/doctor_checks.h"
#include "doctor/own_list_check.h"
#include "game/game_own_list.h"
#include "heroes/hero_roster.h"
#include "platform/files.h"
#include "platform/wine_setup.h"
#include "tests/support/hero_table_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

void Write(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// A healthy setup in a sandbox: a game folder with its list, a pack and the folder Cross; a program
// folder with its settings, a real cc.edb, pz.ini and the marked folders; a Wine prefix of its own
// (HOME too, so that no prefix of the machine's user is looked in) whose registry names the game
// folder; the settings naming a configuration page on a loopback server; and a Wine that answers.
struct Sandbox {
  TempFolder root;
  fs::path game = root.host / "game", program = root.host / "program", prefix = root.host / "prefix";
  ScopedEnv home{"HOME", (root.host / "home").string()};
  ScopedEnv winePrefix{"WINEPREFIX", (root.host / "prefix").string()};
  testing::LoopbackServer server;
  DoctorSetup setup;
  bool attributesKept = true;  // the file system here stores the hidden and system attributes
  // Under Wine the prefix, Wine and the registry entry are the sandbox's; on Windows the game runs
  // on the system itself, which has no Wine rows, and its registry is the machine's.
  const bool underWine = GameRunsUnderWine();

  Sandbox() {
    Write(game / "Game" / "ClientZips.txt", "Game.wad\r\nMaps.wad\r\nLogz\\he1.zip\r\nLogz\\ditu3.zip\r\n");
    Write(game / "Game" / "Logz" / "he1.zip", "base skin");
    Write(game / "Game" / "Logz" / "ditu3.zip", "map");
    fs::create_directories(game / "Cross");
    fs::create_directories(program);
    EXPECT_TRUE(BuildHeroDatabase({testing::RosterLine("Annie | 黑暗之女—安妮 | 黑暗之女-哥特-小红帽-仙境 | mage"),
                                   testing::RosterLine("Garen | 德玛西亚之力—盖伦 | 德玛西亚之力-钢铁军团 | fighter")},
                                  FromHostPath(program / "cc.edb"), testing::TestHeroDbPassword().Reveal()));
    Write(program / "pz.ini", "[s]\r\nAnnie=1\r\n");
    for (const char* name : {"x", "d", "t"}) {
      fs::create_directories(program / name);
      attributesKept = SetFileAttributes(Path::FromHost(program / name), true, true) && attributesKept;
    }
    attributesKept = SetFileAttributes(Path::FromHost(game / "Game" / "Logz"), true, false) && attributesKept;
    if (underWine) {
      // The prefix as wineboot leaves it, as far as the doctor looks: its registry and its drives.
      fs::create_directories(prefix / "dosdevices");
      fs::create_directory_symlink("/", prefix / "dosdevices" / "z:");
      WriteRegistry(WindowsPathOf(game));
      // A Wine that answers at once.
      Write(root.host / "bin" / "wine", "#!/bin/sh\necho 'wine-8.0 (stand-in)'\n");
      fs::permissions(root.host / "bin" / "wine", fs::perms::owner_all);
    }

    // Each answer ends its connection, so that the server's stop waits for no idle client.
    server.routes().Get("/config", [](const httplib::Request&, httplib::Response& r) {
      r.set_header("Connection", "close");
      r.set_content("<div class=\"txtcont\">[jjjj][/jjjj]<br /><br /></p>", "text/html");
    });
    server.routes().Get("/slow", [](const httplib::Request&, httplib::Response& r) {
      std::this_thread::sleep_for(900ms);
      r.set_header("Connection", "close");
      r.set_content("late", "text/html");
    });
    server.Start();
    RewriteSettings("/config");

    setup.programDir = FromHostPath(program);
    setup.findGameRoot = [this](std::string_view) {
      return GameRootFound{FromHostPath(game), GameRootSource::SavedSetting, {}, {}};
    };
    setup.wine = (root.host / "bin" / "wine").string();
    setup.pageSlow = 600ms;
    setup.pageLimit = 5s;
    setup.listWindows = [](const WindowListing&) { return std::vector<WindowRecord>{{1, 100, 0, "Shell", "Desktop"}}; };
  }
  void RewriteSettings(const std::string& page) { RewriteSettingsAddress(server.url(page)); }
  void RewriteSettingsAddress(const std::string& address) {
    Write(program / "talvane.ini", "[addresses]\r\nRemotePage=" + address + "\r\n[database]\r\nHeroDbPassword=" +
                                       testing::TestHeroDbPassword().Reveal() + "\r\n");
  }
  static std::string WindowsPathOf(const fs::path& folder) {
    std::string path = "Z:" + folder.string();
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
  }
  void WriteRegistry(const std::string& installPath) {
    std::string escaped;
    for (char c : installPath) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    Write(prefix / "system.reg",
          "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
          "[Software\\\\Tencent\\\\LOL] 1700000000\n\"InstallPath\"=\"" +
              escaped + "\"\n");
  }
};

const DoctorCheck* Row(const DoctorReport& report, const std::string& check) {
  for (const DoctorCheck& c : report) {
    if (c.check == check) return &c;
  }
  return nullptr;
}

std::string Shown(const DoctorReport& report) { return DoctorReportLines(report); }

// The rows that tell of this system rather than of the sandbox: the registry is the machine's
// where the game runs without Wine.
bool OfTheSandbox(const DoctorCheck& row) { return GameRunsUnderWine() || row.check != "registry entry"; }

// The healthy sandbox passes every check, in the order the program meets them; only the
// comparison with the game's own list cannot tell yet.
TEST(Doctor, AHealthySetupPassesEveryCheckInOrder) {
  Sandbox s;
  const DoctorReport report = RunDoctor(s.setup);
  std::vector<std::string> order = {
      "game folder",        "Wine prefix",     "Wine",  "registry entry",    "package list", "listed packs",
      "unlisted packs",     "game's own list", "stash", "hidden attributes", "hero table",   "applied skins",
      "configuration page", "window listing"};
  if (!s.underWine) order.erase(order.begin() + 1, order.begin() + 3);
  ASSERT_EQ(report.size(), order.size()) << Shown(report);
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    EXPECT_EQ(report[i].check, order[i]);
    const CheckState expected = order[i] == "game's own list" ? CheckState::NotKnown : CheckState::Ok;
    if (order[i] == "hidden attributes" && !s.attributesKept) continue;
    if (OfTheSandbox(report[i])) {
      EXPECT_EQ(report[i].state, expected) << Shown(report);
    }
    EXPECT_FALSE(report[i].titleGbk.empty());
    EXPECT_FALSE(report[i].detailGbk.empty());
  }
  EXPECT_FALSE(DoctorFailed(report));
  EXPECT_NE(Row(report, "package list")->detail.find("4 lines (2 the game's, 2 the program's)"), std::string::npos);
  if (s.underWine) {
    EXPECT_NE(Row(report, "Wine")->detail.find("wine-8.0 (stand-in)"), std::string::npos);
  }
  EXPECT_NE(Row(report, "hero table")->detail.find("2 heroes"), std::string::npos);
  // The window's report: a line per check in Chinese, with the state's word.
  const std::string text = DoctorReportText(report);
  EXPECT_EQ(text.rfind(JoinText("[", GBK("正常"), "] ", GBK("游戏目录"), GBK("：")), 0), 0u) << GbkToUtf8(text);
  EXPECT_NE(text.find(JoinText("[", GBK("未知"), "] ", GBK("游戏原始列表"))), std::string::npos);
}

// Each broken setup shows in its own check, with its state and its fix; every other check stays
// as it was in the healthy one.
TEST(Doctor, EachBrokenSetupNamesItsStateAndItsFix) {
  struct Case {
    const char* name;
    std::function<void(Sandbox&)> breakIt;
    std::map<std::string, CheckState> changed;  // the rows that change, and to what
    std::string check;                          // the row whose detail and fix are looked at
    std::string detailPart, fixPart;
    bool underWineOnly = false;  // a Wine prefix, Wine or its registry entry broken
  };
  // Without a game folder, what lies in it cannot be looked at, and the registry entry names none.
  const std::map<std::string, CheckState> noFolder = {{"game folder", CheckState::Fail},
                                                      {"Wine prefix", CheckState::NotKnown},
                                                      {"registry entry", CheckState::Warn},
                                                      {"package list", CheckState::NotKnown},
                                                      {"stash", CheckState::NotKnown}};
  const std::vector<Case> cases = {
      {"no game folder", [](Sandbox& s) { s.setup.findGameRoot = [](std::string_view) { return GameRootFound{}; }; },
       noFolder, "game folder", "no game folder found", "游戏设置"},
      {"a given folder that is not there",
       [](Sandbox& s) { s.setup.gameRoot = FromHostPath(s.root.host / "elsewhere"); }, noFolder, "game folder",
       "does not exist", "Game, TCLS and Cross"},
      {"a prefix without its registry",
       [](Sandbox& s) { fs::remove(s.prefix / "system.reg"); },
       {{"Wine prefix", CheckState::Fail}, {"registry entry", CheckState::Warn}},
       "Wine prefix",
       "holds no system.reg",
       "wineboot",
       true},
      {"a Wine that does not answer",
       [](Sandbox& s) {
         Write(s.root.host / "bin" / "wine", "#!/bin/sh\nexec sleep 30\n");
         s.setup.wineLimit = 300ms;
       },
       {{"Wine", CheckState::Fail}},
       "Wine",
       "no answer within 300 ms",
       "wine --version",
       true},
      {"a registry entry naming another folder",
       [](Sandbox& s) {
         fs::create_directories(s.root.host / "old");
         s.WriteRegistry(Sandbox::WindowsPathOf(s.root.host / "old"));
       },
       {{"registry entry", CheckState::Warn}},
       "registry entry",
       "not the folder found",
       "repair it in its launcher",
       true},
      {"no package list",
       [](Sandbox& s) { fs::remove(s.game / "Game" / "ClientZips.txt"); },
       {{"package list", CheckState::Fail}, {"listed packs", CheckState::Ok}, {"unlisted packs", CheckState::Warn}},
       "package list",
       "is missing",
       "repair the game"},
      {"a list with LF line ends",
       [](Sandbox& s) {
         Write(s.game / "Game" / "ClientZips.txt", "Game.wad\nMaps.wad\r\nLogz\\he1.zip\nLogz\\ditu3.zip\r\n");
       },
       {{"package list", CheckState::Warn}},
       "package list",
       "2 end with CRLF, 2 with a bare LF",
       "CRLF"},
      {"a zero byte in the list",
       [](Sandbox& s) {
         const char list[] = "Game.wad\r\nMaps.wad\0\r\nLogz\\he1.zip\r\nLogz\\ditu3.zip\r\n";
         Write(s.game / "Game" / "ClientZips.txt", std::string(list, sizeof list - 1));
       },
       // The program reads the list up to the zero byte: the packs named after it are no one's.
       {{"package list", CheckState::Fail}, {"unlisted packs", CheckState::Warn}},
       "package list",
       "1 zero bytes",
       "writes its list anew"},
      {"a missing pack",
       [](Sandbox& s) { fs::remove(s.game / "Game" / "Logz" / "ditu3.zip"); },
       {{"listed packs", CheckState::Fail}},
       "listed packs",
       "not in Game\\Logz: ditu3.zip",
       "packs remove FILE"},
      {"an unlisted pack",
       [](Sandbox& s) { Write(s.game / "Game" / "Logz" / "yan2.zip", "ward"); },
       {{"unlisted packs", CheckState::Warn}},
       "unlisted packs",
       "yan2.zip",
       "mount add FILE Logz\\FILE"},
      {"a stash present",
       [](Sandbox& s) { Write(s.game / "Cross" / "Teni.txt", "Logz\\jiemain4.zip\r\n"); },
       // The parked line's pack is not in Logz either.
       {{"stash", CheckState::Warn}, {"listed packs", CheckState::Warn}},
       "stash",
       "holds 1 parked lines",
       "mount restore"},
      {"no folder Cross",
       [](Sandbox& s) { fs::remove(s.game / "Cross"); },
       {{"stash", CheckState::Warn}},
       "stash",
       "would be lost",
       "repair the game"},
      {"cc.edb missing",
       [](Sandbox& s) { fs::remove(s.program / "cc.edb"); },
       {{"hero table", CheckState::Fail}, {"applied skins", CheckState::NotKnown}},
       "hero table",
       "is missing",
       "reinstall Talvane"},
      {"cc.edb corrupt",
       [](Sandbox& s) { Write(s.program / "cc.edb", std::string(4096, 'x')); },
       {{"hero table", CheckState::Fail}, {"applied skins", CheckState::NotKnown}},
       "hero table",
       "cc.edb",
       "reinstall Talvane"},
      {"pz.ini naming a skin the table lacks",
       [](Sandbox& s) { Write(s.program / "pz.ini", "[s]\r\nAnnie=9\r\nGaren=1\r\nTeemo=2\r\n"); },
       {{"applied skins", CheckState::Warn}},
       "applied skins",
       "Annie=9 is beyond the table's 4 skins",
       "talvane-cli apply KEY SKIN"},
      {"the page unreachable",
       [](Sandbox& s) {
         int port = 0;
         static testing::Socket refusing = testing::BindLoopback(false, port);
         (void)refusing;
         s.RewriteSettingsAddress("http://127.0.0.1:" + std::to_string(port) + "/config");
       },
       {{"configuration page", CheckState::Fail}},
       "configuration page",
       "",
       "check the network connection"},
      {"the page slow",
       [](Sandbox& s) { s.RewriteSettings("/slow"); },
       {{"configuration page", CheckState::Warn}},
       "configuration page",
       "slower than 600 ms",
       "check the network connection"},
      {"the page past the bound",
       [](Sandbox& s) {
         s.RewriteSettings("/slow");
         s.setup.pageLimit = 300ms;
       },
       {{"configuration page", CheckState::Fail}},
       "configuration page",
       "gave no answer within 300 ms",
       "check the network connection"},
      {"a window listing that does not answer",
       [](Sandbox& s) {
         s.setup.windowLimit = 300ms;
         s.setup.listWindows = [](const WindowListing& l) {
           while (!l.stop.stop_requested()) std::this_thread::sleep_for(5ms);
           return std::vector<WindowRecord>{};
         };
       },
       {{"window listing", CheckState::Fail}},
       "window listing",
       "no answer within 300 ms",
       "wineserver -k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox s;
    if (c.underWineOnly && !s.underWine) continue;
    c.breakIt(s);
    const auto start = std::chrono::steady_clock::now();
    const DoctorReport report = RunDoctor(s.setup);
    const auto took = std::chrono::steady_clock::now() - start;
    for (const DoctorCheck& row : report) {
      if ((row.check == "hidden attributes" && !s.attributesKept) || !OfTheSandbox(row)) continue;
      const auto changed = c.changed.find(row.check);
      const CheckState expected = changed != c.changed.end()       ? changed->second
                                  : row.check == "game's own list" ? CheckState::NotKnown
                                                                   : CheckState::Ok;
      EXPECT_EQ(CheckStateName(row.state), CheckStateName(expected)) << row.check << "\n" << Shown(report);
    }
    const DoctorCheck* row = Row(report, c.check);
    ASSERT_NE(row, nullptr) << Shown(report);
    EXPECT_NE(row->detail.find(c.detailPart), std::string::npos) << row->detail;
    EXPECT_NE(row->fix.find(c.fixPart), std::string::npos) << row->fix;
    EXPECT_FALSE(row->fixGbk.empty());
    const bool fails =
        std::any_of(c.changed.begin(), c.changed.end(), [](auto& e) { return e.second == CheckState::Fail; });
    EXPECT_EQ(DoctorFailed(report), fails) << Shown(report);
    // A wait past its bound is ended there: no check holds the report up for long.
    EXPECT_LT(took, 20s);
  }
}

// A pack whose file is spelt in other letter case is the same file, as on the game's file system.
// The list against the copy of the game's own kept at the program's first change: the program's
// lines beside the game's are in order; a game line gone, or a line of nobody's, is named.
TEST(Doctor, TheListIsHeldAgainstTheGamesOwn) {
  struct Case {
    const char* what;
    const char* list;
    CheckState state;
    const char* named;
  } cases[] = {
      {"the game's own", "Game.wad\r\nMaps.wad\r\n", CheckState::Ok, "the list is the game's own"},
      {"the program's lines beside", "Game.wad\r\nMaps.wad\r\nLogz\\ditu3.zip\r\n", CheckState::Ok, "Logz\\ditu3.zip"},
      {"a game line gone", "Game.wad\r\nLogz\\ditu3.zip\r\n", CheckState::Warn, "the game's lines gone: Maps.wad"},
      {"somebody else's line", "Game.wad\r\nMaps.wad\r\nOther.wad\r\n", CheckState::Warn, "Other.wad"},
  };
  TempFolder state;
  const ScopedEnv stateHome("XDG_STATE_HOME", (state.host / "state").string());
  const ScopedEnv localData("LOCALAPPDATA", (state.host / "state").string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder game;
    Write(game.host / "Game" / "ClientZips.txt", c.list);
    const DoctorCheck before = CheckListAgainstGameOwnList(Path(game.program));
    EXPECT_EQ(before.state, CheckState::NotKnown) << before.detail;
    KeepGameOwnList(Path(game.program), "Game.wad\r\nMaps.wad\r\n");
    const DoctorCheck row = CheckListAgainstGameOwnList(Path(game.program));
    EXPECT_EQ(row.state, c.state) << row.detail;
    EXPECT_NE(row.detail.find(c.named), std::string::npos) << row.detail;
    EXPECT_EQ(row.fix.empty(), c.state == CheckState::Ok) << row.fix;
    EXPECT_FALSE(row.detailGbk.empty());
  }
}

TEST(Doctor, PackNamesMatchWithoutLetterCase) {
  Sandbox s;
  fs::rename(s.game / "Game" / "Logz" / "ditu3.zip", s.game / "Game" / "Logz" / "DITU3.ZIP");
  const DoctorReport report = RunDoctor(s.setup);
  EXPECT_EQ(Row(report, "unlisted packs")->state, CheckState::Ok) << Shown(report);
  EXPECT_EQ(Row(report, "listed packs")->state, CheckState::Ok) << Shown(report);
}

// he1.zip, the base custom skin every start puts in Logz, needs no line; another pack does.
TEST(Doctor, TheBaseSkinNeedsNoLine) {
  Sandbox s;
  Write(s.game / "Game" / "ClientZips.txt", "Game.wad\r\nLogz\\ditu3.zip\r\n");
  EXPECT_EQ(CheckUnlistedPacks(FromHostPath(s.game)).state, CheckState::Ok);
  Write(s.game / "Game" / "ClientZips.txt", "Game.wad\r\n");
  const DoctorCheck row = CheckUnlistedPacks(FromHostPath(s.game));
  EXPECT_EQ(row.state, CheckState::Warn);
  EXPECT_NE(row.detail.find(": ditu3.zip"), std::string::npos) << row.detail;
  EXPECT_EQ(row.detail.find("he1.zip"), std::string::npos) << row.detail;
}

// A hidden mark that is missing is named, with the attribute it lacks.
TEST(Doctor, AMissingHiddenMarkIsNamed) {
  Sandbox s;
  if (!s.attributesKept) GTEST_SKIP() << "this file system keeps no hidden attributes";
  ASSERT_TRUE(SetFileAttributes(Path::FromHost(s.program / "t"), false, false));
  const DoctorCheck row = CheckHiddenAttributes(s.setup.programDir, FromHostPath(s.game));
  EXPECT_EQ(row.state, CheckState::Warn);
  EXPECT_NE(row.detail.find((s.program / "t").string() + " (hidden, system)"), std::string::npos) << row.detail;
  EXPECT_EQ(row.detail.find("Logz"), std::string::npos) << row.detail;
  EXPECT_NE(row.fix.find("attrib +h"), std::string::npos);
}

// A game folder inside a prefix's drive_c is reported as lying in that prefix, not the program's.
TEST(Doctor, TheGameFolderLiesInThePrefixThatHoldsIt) {
  if (!GameRunsUnderWine()) GTEST_SKIP() << "the game runs without Wine here";
  Sandbox s;
  const fs::path other = s.root.host / "games-prefix";
  fs::create_directories(other / "dosdevices");
  Write(other / "system.reg", "WINE REGISTRY Version 2\n");
  fs::create_directories(other / "drive_c" / "英雄联盟");
  const WinePrefixCheck check = CheckWinePrefix(FromHostPath(other / "drive_c" / "英雄联盟"));
  EXPECT_EQ(check.prefix, fs::weakly_canonical(other));
  EXPECT_EQ(check.row.state, CheckState::Ok);
  EXPECT_NE(check.row.detail.find("lies in the prefix " + fs::weakly_canonical(other).string()), std::string::npos);
}

// The real Wine of this machine answers its version; nothing is made in the prefix it is given.
TEST(WineVersion, TheRealWineAnswers) {
  if (!GameRunsUnderWine()) GTEST_SKIP() << "the game runs without Wine here";
  if (std::system("command -v wine >/dev/null 2>&1") != 0) GTEST_SKIP() << "no wine on this machine";
  TempFolder prefix;
  const Result<std::string> version = WineVersion(prefix.host / "unmade", 30s);
  ASSERT_TRUE(version.ok()) << version.reason();
  EXPECT_EQ(version->rfind("wine-", 0), 0u) << *version;
  EXPECT_FALSE(fs::exists(prefix.host / "unmade"));
}

TEST(WineVersion, AProgramThatIsNotThereOrFailsIsAFailure) {
  TempFolder bin;
  if (!GameRunsUnderWine()) {
    // Windows asks no Wine at all.
    EXPECT_FALSE(WineVersion(bin.host, std::chrono::seconds(5)).ok());
    return;
  }
  Write(bin.host / "failing", "#!/bin/sh\necho 'wine: could not load kernel32.dll'\nexit 1\n");
  fs::permissions(bin.host / "failing", fs::perms::owner_all);
  const Result<std::string> failing = WineVersion(bin.host, 5s, (bin.host / "failing").string());
  ASSERT_FALSE(failing.ok());
  EXPECT_NE(failing.reason().find("exit code 1"), std::string::npos) << failing.reason();
  const Result<std::string> missing = WineVersion(bin.host, 5s, (bin.host / "not-there").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.reason().find("cannot start"), std::string::npos) << missing.reason();
}

// A stop requested from outside ends a bounded wait at once, and the report ends with its row.
TEST(Doctor, AStopEndsTheWaits) {
  Sandbox s;
  std::atomic<bool> listing = false;
  s.setup.windowLimit = 60s;
  s.setup.listWindows = [&listing](const WindowListing& l) {
    listing = true;
    while (!l.stop.stop_requested()) std::this_thread::sleep_for(5ms);
    return std::vector<WindowRecord>{};
  };
  std::stop_source stop;
  std::jthread stopper([&] {
    while (!listing) std::this_thread::sleep_for(5ms);
    stop.request_stop();
  });
  const auto start = std::chrono::steady_clock::now();
  const DoctorReport report = RunDoctor(s.setup, stop.get_token());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.back().check, "window listing");
  EXPECT_EQ(report.back().state, CheckState::Fail);

  // Stopped before it begins, nothing that waits is asked.
  bool asked = false;
  s.setup.listWindows = [&asked](const WindowListing&) {
    asked = true;
    return std::vector<WindowRecord>{};
  };
  const DoctorReport stopped = RunDoctor(s.setup, stop.get_token());
  EXPECT_FALSE(asked);
  EXPECT_EQ(Row(stopped, "configuration page"), nullptr);
  EXPECT_NE(Row(stopped, "hero table"), nullptr);
}

}  // namespace
}  // namespace talvane
