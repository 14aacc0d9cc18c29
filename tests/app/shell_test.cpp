#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <thread>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "app/settings_window.h"
#include "app/startup.h"
#include "game/mount_list.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "platform/ini.h"
#include "settings/version.h"
#include "tests/support/dead_process.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/held_answer.h"
#include "tests/support/log_folder.h"
#include "tests/support/loopback_server.h"
#include "tests/support/png_pixels.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

std::string ConfigPage(const std::string& document) {
  return "<div class=\"txtcont\">" + document + "<br /><br /></p>";
}

const std::string kDocument =
    "<p>[nnnn]&lt;-1-&gt;&lt;&lt;1&gt;&gt;[/nnnn]</p><p>[jjjj]&lt;ym1&gt;http://site/&lt;/y2&gt;"
    "&lt;wbb&gt;V8&lt;/wb&gt;&lt;bb&gt;8.0&lt;/b&gt;&lt;tsd&gt;先关闭游戏&lt;/sd&gt;"
    "&lt;ggck&gt;http://site/news&lt;/ggk&gt;&lt;talvane&gt;正式版&lt;/talvane&gt;[/jjjj]</p>";

// The program on the fake toolkit, with a sandbox game folder and program folder.
struct Program {
  FakeToolkit ui;
  AppState app;
  TempFolder game, programDir;
  std::map<std::string, std::string> pages;
  std::vector<ProcessRecord> processes{{1, 100, "Talvane", "", "1000"}};
  std::vector<std::string> browserOpened, shellOpened;
  std::vector<int> exits;
  bool gameFound = true;
  GameRootFound foundInstead;  // what discovery gives when gameFound is false

  // Without the window: the program as it stands before it makes MainWindow.
  explicit Program(bool withWindow = true) {
    fs::create_directories(game.host / "Game");
    fs::create_directories(game.host / "Cross");
    fs::create_directories(programDir.host / "he");
    std::ofstream(game.host / "Game" / "ClientZips.txt", std::ios::binary) << "Game.wad\r\n";
    std::ofstream(game.host / "Cross" / "Teni.txt", std::ios::binary) << "Logz\\he1.zip\r\n";
    std::ofstream(programDir.host / "he" / "s.zip", std::ios::binary) << "base skin";
    // The hero table the build made, with its password.
    fs::copy_file(fs::path(TALVANE_TEST_BIN_DIR) / "cc.edb", programDir.host / "cc.edb");
    app.ProgramDir = programDir.program;
    app.settings.heroDbPassword = LoadSettings(FromHostPath(TALVANE_TEST_BIN_DIR)).heroDbPassword;
    app.executableName = "Talvane";
    app.settings.remotePage = "http://remote/";
    app.settings.updatePage = "http://site/html/gengxin.php";
    app.settings.productSite = "http://site/";
    pages["http://remote/"] = ConfigPage(kDocument);
    app.services.ui = &ui;
    app.services.httpGet = [this](const std::string& url) { return pages.count(url) ? pages[url] : std::string(); };
    app.services.listProcesses = [this] { return processes; };
    app.services.currentUser = "1000";
    app.services.findGameRoot = [this](std::string_view) {
      return gameFound ? GameRootFound{game.program, GameRootSource::SavedSetting, {}, {}, {}, {}} : foundInstead;
    };
    app.services.openInBrowser = [this](std::string_view a) {
      browserOpened.emplace_back(a);
      return true;
    };
    app.services.openWithShell = [this](std::string_view p) {
      shellOpened.emplace_back(p);
      return true;
    };
    app.services.endProcess = [this](int code) { exits.push_back(code); };
    if (withWindow) BuildMainWindow(app);
  }
  // The start-up, with the StartupTask it started run to its end and what it handed over shown.
  bool Start() {
    const bool started = StartupSequence(app);
    // The home page comes, as a browser reports it.
    if (started && app.HomeBrowser != kNoControl) ui.Fire(app.HomeBrowser, EventKind::PageLoaded, 1);
    EXPECT_TRUE(app.workers.JoinAll(std::chrono::seconds(30)).empty());
    ui.RunPostedCalls();
    return started;
  }
  std::string List() { return ReadFileBytes(MountListPath(game.program)); }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const auto& m : ui.messages()) out.push_back(m.text);
    return out;
  }
};

// The toolkit of the thread test below, for the call a worker must not make.
FakeToolkit* workersToolkit = nullptr;
ControlId workersLabel = kNoControl;
void SetTextFromAWorker() {
  std::thread([] { workersToolkit->SetText(workersLabel, "x"); }).join();
}

// Only the UI thread calls the toolkit: a call from a worker fails the test that makes it, and a
// worker's result reaches the controls when the UI thread takes up what the worker handed over.
TEST(Threads, WorkersReachTheControlsOnlyThroughTheUiThread) {
  FakeToolkit ui;
  const ControlId window = ui.CreateWindow({"MainWindow", "", "", 1016, 678, kNoControl, true});
  workersToolkit = &ui;
  workersLabel = ui.CreateControl({"标签", ControlKind::Label, window, -1, {}, "", 0});
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(SetTextFromAWorker(), "SetText was called off the UI thread");
  EXPECT_EQ(ui.offUiThreadCalls(), 1);

  std::thread([&] { ui.RunOnUiThread([&] { ui.SetText(workersLabel, "y"); }); }).join();
  EXPECT_EQ(ui.Text(workersLabel), "x");
  EXPECT_EQ(ui.RunPostedCalls(), 1);
  EXPECT_EQ(ui.Text(workersLabel), "y");
  EXPECT_EQ(ui.offUiThreadCalls(), 1) << "the handed-over call ran on the UI thread";
  workersToolkit = nullptr;

  // The start-up's worker hands the apply button's caption over in the same way.
  Program p;
  ASSERT_TRUE(StartupSequence(p.app));
  ASSERT_TRUE(p.app.workers.JoinAll(std::chrono::seconds(30)).empty());
  EXPECT_EQ(p.ui.Text(p.app.main.applyButton), "");
  EXPECT_GE(p.ui.RunPostedCalls(), 1);
  EXPECT_EQ(p.ui.Text(p.app.main.applyButton), GBK("应用皮肤"));
  EXPECT_EQ(p.ui.offUiThreadCalls(), 0);
}

TEST(Startup, RunsItsStepsInOrder) {
  Program p;
  ASSERT_TRUE(p.Start());
  FakeToolkit& ui = p.ui;

  // The version question (answered No by default), then the warning.
  const auto messages = ui.messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].title, GBK("询问"));
  EXPECT_EQ(messages[0].kind, MessageBoxKind::YesNo);
  EXPECT_EQ(messages[0].text, GBK("新版本V8已发布，继续使用当前版本将导致游戏崩溃\r\n是否立即下载最新V8版本？"));
  EXPECT_EQ(messages[1].text, GBK("先关闭游戏"));
  EXPECT_EQ(messages[1].title, GBK("警告"));
  EXPECT_TRUE(p.browserOpened.empty());
  EXPECT_EQ(ui.Text(p.app.main.editionLabel), GBK("正式版") + "V8");

  EXPECT_EQ(p.app.GameRoot.Get(), p.game.program);
  EXPECT_EQ(ui.CurrentPage(p.app.main.tab), 3);
  EXPECT_EQ(ui.ControlRect(p.app.main.marker).y, 205);
  EXPECT_EQ(ui.widget(p.app.main.marker).color, (Rgba{255, 128, 0, 255}));
  EXPECT_TRUE(ui.widget(p.app.main.heroGrid).focused);
  const auto& menu = ui.widget(p.app.MainMenu).menuItems;
  ASSERT_EQ(menu.size(), 4u);
  EXPECT_EQ(menu[0], std::make_pair(1, GBK("游戏设置")));
  EXPECT_EQ(menu[1], std::make_pair(2, GBK("官方网站")));
  EXPECT_EQ(menu[2], std::make_pair(3, GBK("撤销")));
  EXPECT_EQ(menu[3], std::make_pair(4, GBK("故障诊断")));

  // ModFolder made before the task, which put he1.zip into it and the stashed lines back.
  EXPECT_TRUE(fs::is_directory(p.game.host / "Game" / "Logz"));
  EXPECT_EQ(ReadFileBytes(p.game.program + "\\Game\\Logz\\he1.zip"), "base skin");
  EXPECT_EQ(p.List(), "Game.wad\r\nLogz\\he1.zip\r\n");
  EXPECT_FALSE(FileExists(MountStashPath(p.game.program)));
  EXPECT_EQ(p.app.PackSwitch.Get(), "1");
  EXPECT_EQ(p.app.ApplyButtonMode.Get(), "1");
  EXPECT_EQ(ui.Text(p.app.main.applyButton), GBK("应用皮肤"));

  // The panels.
  const Rect main = ui.WindowRect(p.app.main.window);
  EXPECT_EQ(ui.widget(p.app.HomeBrowser).address, "http://site/vip/zixun/z.php");
  EXPECT_EQ(ui.WindowRect(p.app.HomePanel), (Rect{main.x + 168, main.y + 112, 848, 496}));
  EXPECT_TRUE(ui.widget(p.app.HomePanel).visible);
  ASSERT_NE(p.app.NewsWindow, kNoControl);
  EXPECT_EQ(ui.widget(p.app.NewsBrowser).address, "http://site/news");
  EXPECT_EQ(ui.WindowRect(p.app.NewsWindow), (Rect{1920 - 300, 1080 - 348, 300, 308}));
}

// A configuration page of any shape: the start goes through, what the page does not give stays
// empty, and the game's list loses nothing.
TEST(Startup, ABrokenConfigurationPageLeavesEmptyValuesAndLosesNothing) {
  const std::string page = ConfigPage(kDocument);
  std::string huge;
  for (int i = 0; huge.size() < (10u << 20); ++i) huge += "<p>&lt;wbb&gt;" + std::to_string(i) + "段落文字</p>";
  struct Case {
    const char* what;
    std::string page;
    std::string edition;  // what the edition label shows
  };
  const std::vector<Case> cases = {
      {"empty", "", PageNotHadNote()},  // an empty answer is no page
      {"cut off inside a tag", page.substr(0, page.find("&lt;/wb") + 5), ""},
      {"cut off before the block's end", page.substr(0, page.find("&lt;ggck")), ""},
      {"every tag twice", ConfigPage(kDocument + kDocument), GBK("正式版") + "V8"},
      {"a tag inside its own tag",
       ConfigPage(
           "<p>[jjjj]&lt;wbb&gt;&lt;wbb&gt;V9&lt;/wb&gt;&lt;/wb&gt;&lt;talvane&gt;正式版&lt;/talvane&gt;[/jjjj]</p>"),
       GBK("正式版") + "<wbb>V9"},  // the text up to the first end tag, as for any tag
      {"10 MiB of text without an end", "<div class=\"txtcont\">" + huge, ""},
      {"bytes that are no UTF-8",
       ConfigPage(
           "<p>[jjjj]\xff\xfe\xc0&lt;wbb&gt;\x80\xffV8&lt;/wb&gt;&lt;talvane&gt;正式版&lt;/talvane&gt;[/jjjj]</p>"),
       GBK("正式版") + "??V8"},  // each byte that is no character becomes "?"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program p;
    p.pages["http://remote/"] = c.page;
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(p.app.GameRoot.Get(), p.game.program);
    EXPECT_EQ(p.List(), "Game.wad\r\nLogz\\he1.zip\r\n");
    EXPECT_FALSE(FileExists(MountStashPath(p.game.program)));
    EXPECT_EQ(p.ui.Text(p.app.main.editionLabel), c.edition);
  }
}

TEST(Startup, OpensTheHeroTableAndClosesItAtTheEnd) {
  Program p;
  p.Start();
  EXPECT_TRUE(p.app.heroes.IsOpen());
  EXPECT_GT(p.app.heroes.Lock().RecordCount(), 100);
  p.ui.DestroyWindow(p.app.main.window);
  EXPECT_FALSE(p.app.heroes.IsOpen());
}

TEST(Startup, AnEarlyOpeningOfTheHeroTableIsAwaitedAndItsMessageShown) {
  Program p;
  fs::remove(p.programDir.host / "cc.edb");
  BeginOpeningHeroTable(p.app);
  ASSERT_TRUE(p.Start());
  int told = 0;
  for (const auto& m : p.ui.messages())
    told += m.text == HeroDatabaseDamagedText() && m.title == HeroDatabaseDamagedTitle();
  EXPECT_EQ(told, 1);

  Program q;
  BeginOpeningHeroTable(q.app);
  q.Start();
  EXPECT_TRUE(q.app.heroes.IsOpen());
}

TEST(Startup, ADamagedHeroTableIsToldOnceAndTheStartGoesOn) {
  Program p;
  fs::remove(p.programDir.host / "cc.edb");
  ASSERT_TRUE(p.Start());
  int told = 0;
  for (const auto& m : p.ui.messages()) told += m.text == HeroDatabaseDamagedText();
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(fs::exists(p.programDir.host / "cc.edb"));
  EXPECT_NE(p.app.HomePanel, kNoControl);
}

// A hero table that cannot be read is told once, the start goes on with an empty grid, and the
// file is left byte for byte as it was: it may be the player's only copy.
TEST(Startup, AnUnreadableHeroTableIsLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void(Program&)> spoil;
  };
  const auto rewrite = [](Program& p, const std::function<void(std::string&)>& change) {
    std::string bytes = ReadFileBytes(p.programDir.program + "\\cc.edb");
    change(bytes);
    ASSERT_TRUE(WriteFileWhole(p.programDir.program + "\\cc.edb", bytes));
  };
  const Case cases[] = {
      {"cut to half its length", [&](Program& p) { rewrite(p, [](std::string& b) { b.resize(b.size() / 2); }); }},
      {"cut to 100 bytes", [&](Program& p) { rewrite(p, [](std::string& b) { b.resize(100); }); }},
      {"a page in the middle zeroed",
       [&](Program& p) { rewrite(p, [](std::string& b) { std::fill(b.begin() + 4096, b.begin() + 8192, '\0'); }); }},
      {"empty", [&](Program& p) { rewrite(p, [](std::string& b) { b.clear(); }); }},
      {"another password", [](Program& p) { p.app.settings.heroDbPassword = SecretText("another1"); }},
      {"no password", [](Program& p) { p.app.settings.heroDbPassword = SecretText(""); }},
  };
  {
    Program intact;
    ASSERT_TRUE(intact.Start());
    ASSERT_FALSE(intact.ui.widget(intact.app.main.heroGrid).items.empty());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program p;
    c.spoil(p);
    const std::string before = ReadFileBytes(p.programDir.program + "\\cc.edb");
    ASSERT_TRUE(p.Start());
    int told = 0;
    for (const auto& m : p.ui.messages()) told += m.text == HeroDatabaseDamagedText();
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(p.app.heroes.IsOpen());
    EXPECT_TRUE(p.ui.widget(p.app.main.heroGrid).items.empty());
    EXPECT_NE(p.app.HomePanel, kNoControl);
    EXPECT_EQ(p.List(), "Game.wad\r\nLogz\\he1.zip\r\n");
    EXPECT_EQ(ReadFileBytes(p.programDir.program + "\\cc.edb"), before);
  }
}

TEST(Startup, VersionQuestionYesOpensTheUpdatePage) {
  Program p;
  p.ui.QueueAnswer(MessageAnswer::Yes);
  p.Start();
  EXPECT_EQ(p.browserOpened, std::vector<std::string>{"http://site/html/gengxin.php"});
}

// The version question stands only on a page that was had and names a newer version. Without the
// page nothing is asked and nothing warned; the edition line says once that the publisher's page
// could not be reached, and the log names the cause.
TEST(Startup, TheVersionQuestionOnlyOnAPageThatWasHad) {
  const std::string question = GBK("新版本V8已发布，继续使用当前版本将导致游戏崩溃\r\n是否立即下载最新V8版本？");
  struct Case {
    const char* what;
    std::function<void(Program&)> arrange;
    std::vector<std::string> messages;
    std::string edition;
    std::string logged;  // a part of the log line that names the cause; empty for none
  };
  const Case cases[] = {
      {"the page had, naming a newer version",
       [](Program&) {},
       {question, GBK("先关闭游戏")},
       GBK("正式版") + "V8",
       ""},
      {"the page had, naming this version",
       [](Program& p) {
         p.pages["http://remote/"] =
             ConfigPage("<p>[jjjj]&lt;wbb&gt;V7&lt;/wb&gt;&lt;bb&gt;" + std::string(kOwnVersion) +
                        "&lt;/b&gt;&lt;talvane&gt;正式版&lt;/talvane&gt;[/jjjj]</p>");
       },
       {},
       GBK("正式版") + "V7",
       ""},
      {"the page had, naming an older version",
       [](Program& p) {
         p.pages["http://remote/"] = ConfigPage("<p>[jjjj]&lt;wbb&gt;V1&lt;/wb&gt;&lt;bb&gt;1.0&lt;/b&gt;[/jjjj]</p>");
       },
       {},
       "V1",
       ""},
      {"the page had, without the document",
       [](Program& p) { p.pages["http://remote/"] = "<html>a changed layout</html>"; },
       {},
       "",
       "holds no configuration document"},
      {"no network: the fetch fails with its reason",
       [](Program& p) {
         p.app.services.fetchPage = [](const std::string&) -> Result<std::string> {
           return Failure{"cannot connect to remote: Connection refused"};
         };
       },
       {},
       PageNotHadNote(),
       "Connection refused"},
      {"an empty answer", [](Program& p) { p.pages.clear(); }, {}, PageNotHadNote(), "came back empty"},
      {"no address set", [](Program& p) { p.app.settings.remotePage.clear(); }, {}, PageNotHadNote(), "no address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::LogFolder log;
    Program p;
    c.arrange(p);
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(p.Texts(), c.messages);
    EXPECT_EQ(p.ui.Text(p.app.main.editionLabel), c.edition);
    if (!c.logged.empty()) {
      EXPECT_TRUE(log.HasLineWith({"remote: ", c.logged})) << log.Text();
    }
    EXPECT_TRUE(p.browserOpened.empty());
  }
}

TEST(Startup, WithoutTheRemoteConfiguration) {
  Program p;
  p.pages.clear();
  ASSERT_TRUE(p.Start());
  EXPECT_TRUE(p.ui.messages().empty());  // no question: no version is known
  EXPECT_EQ(p.ui.Text(p.app.main.editionLabel), PageNotHadNote());
  EXPECT_EQ(p.app.NewsWindow, kNoControl);
  EXPECT_EQ(p.ui.Text(p.app.main.applyButton), GBK("购买皮肤"));
  EXPECT_EQ(p.ui.widget(p.app.HomeBrowser).address, "vip/zixun/z.php");
}

// Who counts as a running copy: the same user's processes of exactly this name, the program itself
// among them.
TEST(Startup, OnlyTheSameUsersCopiesCount) {
  struct Case {
    const char* what;
    std::vector<ProcessRecord> processes;
    bool running;
  };
  const ProcessRecord self{1, 100, "Talvane", "", "1000"};
  const Case cases[] = {
      {"itself alone", {self}, false},
      {"a second copy of the same user", {self, {1, 200, "Talvane", "", "1000"}}, true},
      {"another user's copy", {self, {1, 200, "Talvane", "", "1001"}}, false},
      {"another user's copy whose ID begins with ours", {self, {1, 200, "Talvane", "", "10001"}}, false},
      {"a copy whose owner could not be read", {self, {1, 200, "Talvane", "", ""}}, false},
      {"several other users' copies", {self, {1, 200, "Talvane", "", "0"}, {1, 300, "Talvane", "", "1002"}}, false},
      {"a name that differs in letter case", {self, {1, 200, "talvane", "", "1000"}}, false},
      {"another name", {self, {1, 200, "Talvane-other", "", "1000"}}, false},
      {"a second copy beside another user's",
       {self, {1, 200, "Talvane", "", "1001"}, {1, 300, "Talvane", "", "1000"}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsAlreadyRunning("Talvane", c.processes, "1000"), c.running);
  }
  // A program that cannot tell who it runs as counts no copy as its own.
  EXPECT_FALSE(IsAlreadyRunning("Talvane", {{1, 100, "Talvane", "", ""}, {1, 200, "Talvane", "", ""}}, ""));
}

// A second copy is refused before it makes any window: its box stands alone, and nothing is touched.
TEST(Startup, ASecondCopyEndsWithoutAWindowAndWithoutTouchingAnything) {
  Program p(false);
  p.processes.push_back({1, 200, "Talvane", "", "1000"});
  p.processes.push_back({1, 300, "Talvane-other", "", "1000"});
  int windowsWhenShown = -1;
  p.ui.onMessage = [&](const FakeToolkit::Message&) { windowsWhenShown = p.ui.Find("MainWindow") != kNoControl; };
  EXPECT_TRUE(EndIfAlreadyRunning(p.app));
  ASSERT_EQ(p.ui.messages().size(), 1u);
  EXPECT_EQ(p.ui.messages()[0].text, GBK("Pentrel已经打开！"));
  EXPECT_EQ(p.ui.messages()[0].title, GBK("提示"));
  EXPECT_EQ(p.ui.messages()[0].owner, kNoControl);
  EXPECT_EQ(windowsWhenShown, 0);
  EXPECT_EQ(p.exits, std::vector<int>{0});
  EXPECT_EQ(p.List(), "Game.wad\r\n");
  EXPECT_TRUE(FileExists(MountStashPath(p.game.program)));
  EXPECT_FALSE(fs::exists(p.game.host / "Game" / "Logz"));

  // The table's early opening has ended before the process does.
  Program q(false);
  q.processes = p.processes;
  BeginOpeningHeroTable(q.app);
  EXPECT_TRUE(EndIfAlreadyRunning(q.app));
  ASSERT_TRUE(q.app.heroTableOpening.valid());
  EXPECT_EQ(q.app.heroTableOpening.wait_for(std::chrono::seconds(0)), std::future_status::ready);

  // Another user's copy running: this one goes on, and nothing is shown.
  Program r(false);
  r.processes.push_back({1, 200, "Talvane", "", "1001"});
  EXPECT_FALSE(EndIfAlreadyRunning(r.app));
  EXPECT_TRUE(r.ui.messages().empty());
  EXPECT_TRUE(r.exits.empty());
}

// Where the system keeps a session-wide name, its claim decides; the process list only where it keeps none.
TEST(Startup, TheSessionsClaimDecidesBeforeTheProcessList) {
  struct Case {
    const char* what;
    InstanceClaim claim;
    bool secondCopyListed;
    bool ends;
  } cases[] = {
      {"the claim is ours though the list shows a copy", InstanceClaim::Only, true, false},
      {"another holds the claim though the list shows none", InstanceClaim::AnotherRuns, false, true},
      {"no session name: the list shows a copy", InstanceClaim::NoSessionName, true, true},
      {"no session name: the list shows none", InstanceClaim::NoSessionName, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program p(false);
    if (c.secondCopyListed) p.processes.push_back({1, 200, "Talvane", "", "1000"});
    int claims = 0;
    p.app.services.claimInstance = [&] {
      ++claims;
      return c.claim;
    };
    EXPECT_EQ(EndIfAlreadyRunning(p.app), c.ends);
    EXPECT_EQ(claims, 1);
    EXPECT_EQ(p.ui.messages().size(), c.ends ? 1u : 0u);
    EXPECT_EQ(p.exits, c.ends ? std::vector<int>{0} : std::vector<int>{});
  }
}

TEST(Startup, RemovesWhatAKilledRunLeftInTheGameFolder) {
  Program p;
  const long ended = testing::EndedProcessId();
  const fs::path logz = p.game.host / "Game" / "Logz";
  fs::create_directories(logz);
  const std::vector<fs::path> leftovers = {logz / testing::LeftoverName("ditu2.zip", ended),
                                           p.game.host / "Game" / testing::LeftoverName("ClientZips.txt", ended),
                                           p.game.host / "Cross" / testing::LeftoverName("Teni.txt", ended)};
  for (const fs::path& file : leftovers) std::ofstream(file, std::ios::binary) << "half written";
  const fs::path ownPack = logz / "ditu2.zip";
  std::ofstream(ownPack, std::ios::binary) << "a pack";
  ASSERT_TRUE(p.Start());
  for (const fs::path& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_TRUE(fs::exists(ownPack));
}

TEST(Startup, NoGameFolderOpensTheSettingsWindow) {
  Program p;
  p.gameFound = false;
  ASSERT_TRUE(p.Start());
  EXPECT_EQ(p.ui.modals, std::vector<std::string>{"SettingsWindow"});
  EXPECT_EQ(p.app.GameRoot.Get(), "");  // closed without a choice; the start goes on
  EXPECT_NE(p.app.HomePanel, kNoControl);
  EXPECT_EQ(p.app.PackSwitch.Get(), "1");
}

// A folder that discovery met and did not take: the settings window opens and says why.
TEST(Startup, AFolderPassedOverIsToldInTheSettingsWindow) {
  struct Case {
    const char* what;
    GameRootFound found;
    std::string note;
  };
  const Case cases[] = {
      {"a saved folder that is gone",
       {"",
        GameRootSource::None,
        {},
        {{GameRootSource::SavedSetting, "D:\\gone", PassedOverWhy::Missing, 0, {}}},
        {},
        {}},
       GBK("找到的游戏目录不存在：D:\\gone")},
      {"another user's launcher",
       {"",
        GameRootSource::None,
        {},
        {{GameRootSource::Launcher, "", PassedOverWhy::OtherUsersLauncher, 42, {}}},
        {},
        {}},
       GBK("游戏进程属于其他用户，已忽略：Client.exe")},
      {"both",
       {"",
        GameRootSource::None,
        {},
        {{GameRootSource::Launcher, "", PassedOverWhy::OtherUsersLauncher, 42, {}},
         {GameRootSource::ClientLauncher, "E:\\x", PassedOverWhy::Missing, 43, {}}},
        {},
        {}},
       GBK("游戏进程属于其他用户，已忽略：Client.exe\r\n找到的游戏目录不存在：E:\\x")},
      {"a Lutris game's folder and prefix that are gone, and a broken game file",
       {"",
        GameRootSource::None,
        {},
        {{GameRootSource::Lutris, "E:\\lol", PassedOverWhy::Missing, 0, GBK("英雄联盟")},
         {GameRootSource::Lutris, "/home/p/Games/gone", PassedOverWhy::PrefixMissing, 0, "gone"}},
        {"the Lutris game file /home/p/.config/lutris/games/x-1.yml is passed over: it is not YAML"},
        {}},
       GBK("找到的游戏目录不存在：E:\\lol（Lutris (英雄联盟)）\r\nWine前缀不存在：/home/p/Games/gone（Lutris "
           "(gone)）")},
      {"nothing met at all", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::LogFolder log;
    Program p;
    p.gameFound = false;
    p.foundInstead = c.found;
    std::string shown;
    bool visible = false;
    p.ui.onModal = [&](ControlId w) {
      const ControlId label = p.ui.FindControl(w, "目录提示标签");
      ASSERT_NE(label, kNoControl);
      shown = p.ui.Text(label);
      visible = p.ui.IsVisible(label);
    };
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(p.ui.modals, std::vector<std::string>{"SettingsWindow"});
    EXPECT_EQ(shown, c.note);
    EXPECT_EQ(visible, !c.note.empty());
    EXPECT_EQ(p.app.GameRoot.Get(), "");
    for (const PassedOver& passed : c.found.passedOver) {
      EXPECT_TRUE(log.HasLineWith({"game: ", PassedOverReason(passed, nullptr)})) << log.Text();
    }
    for (const std::string& file : c.found.passedOverFiles) {
      EXPECT_TRUE(log.HasLineWith({"game: ", file})) << log.Text();
    }
  }
}

// A game folder changed while the program runs: the old folder's list gives up the program's lines
// as at a close, and the new folder is set up as at a start.
TEST(SettingsWindow, ChangingTheGameFolderWithdrawsFromTheOldOne) {
  Program p;
  TempFolder b;
  fs::create_directories(b.host / "Game");
  fs::create_directories(b.host / "Cross");
  std::ofstream(b.host / "Game" / "ClientZips.txt", std::ios::binary) << "B.wad\r\n";
  std::ofstream(b.host / "Cross" / "Teni.txt", std::ios::binary) << "Logz\\ditu3.zip\r\n";
  ASSERT_TRUE(p.Start());
  ASSERT_EQ(p.List(), "Game.wad\r\nLogz\\he1.zip\r\n");

  p.ui.onModal = [&](ControlId w) {
    p.ui.QueueFolder(b.program);
    p.ui.Fire(p.ui.FindControl(w, "按钮EX1"), EventKind::Clicked);
    p.ui.Fire(p.ui.FindControl(w, "按钮EX4"), EventKind::Clicked);
  };
  OpenSettingsWindow(p.app);
  EXPECT_EQ(p.ui.messages().size(), 2u);  // no box beyond the start's two
  EXPECT_EQ(p.app.GameRoot.Get(), b.program);
  EXPECT_EQ(ReadIniValue(p.programDir.program + "\\lj.ini", "lujin", "lujin"), b.program);
  // A: as after a close.
  EXPECT_EQ(p.List(), "Game.wad\r\n");
  EXPECT_EQ(ReadFileBytes(MountStashPath(p.game.program)), "Logz\\he1.zip\r\n");
  // B: in use, as after a start.
  EXPECT_TRUE(fs::is_directory(b.host / "Game" / "Logz"));
  EXPECT_EQ(ReadFileBytes(b.program + "\\Game\\Logz\\he1.zip"), "base skin");
  EXPECT_EQ(ReadFileBytes(MountListPath(b.program)), "B.wad\r\nLogz\\ditu3.zip\r\n");
  EXPECT_FALSE(FileExists(MountStashPath(b.program)));

  // The close withdraws from B, and leaves A as it was.
  p.ui.DestroyWindow(p.app.main.window);
  EXPECT_EQ(ReadFileBytes(MountListPath(b.program)), "B.wad\r\n");
  EXPECT_EQ(ReadFileBytes(MountStashPath(b.program)), "Logz\\ditu3.zip\r\n");
  EXPECT_EQ(p.List(), "Game.wad\r\n");
  EXPECT_EQ(ReadFileBytes(MountStashPath(p.game.program)), "Logz\\he1.zip\r\n");
}

// When the old folder cannot give up the program's lines, or a worker still writes it, the folder
// stays: the player is told, and nothing of either folder changes.
TEST(SettingsWindow, AGameFolderThatCannotBeLeftStays) {
  struct Case {
    const char* what;
    std::function<void(Program&, std::shared_future<void>)> arrange;
    std::string toldPart;  // a part of the box shown
  };
  const Case cases[] = {
      {"the old stash cannot be written",
       [](Program& p, std::shared_future<void>) {
         fs::remove(p.game.host / "Cross" / "Teni.txt");
         fs::create_directory(p.game.host / "Cross" / "Teni.txt");
       },
       GBK("无法从原游戏目录撤下本软件的资源，游戏目录未更改")},
      {"an import still writes the old folder",
       [](Program& p, std::shared_future<void> released) {
         p.app.workers.Start("ImportWorker", [released](std::stop_token) { released.wait(); });
       },
       GBK("正在写入当前游戏目录")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program p;
    // Lets the held worker go before the program's end joins it, however the case ends.
    struct Release {
      std::promise<void> promise;
      ~Release() { promise.set_value(); }
    } release;
    TempFolder b;
    fs::create_directories(b.host / "Game");
    std::ofstream(b.host / "Game" / "ClientZips.txt", std::ios::binary) << "B.wad\r\n";
    ASSERT_TRUE(p.Start());
    c.arrange(p, release.promise.get_future().share());
    const std::string listBefore = p.List();
    p.ui.onModal = [&](ControlId w) {
      p.ui.QueueFolder(b.program);
      p.ui.Fire(p.ui.FindControl(w, "按钮EX1"), EventKind::Clicked);
      EXPECT_EQ(p.ui.Text(p.ui.FindControl(w, "编辑框EX1")), p.game.program);  // still what discovery found
    };
    OpenSettingsWindow(p.app);
    ASSERT_FALSE(p.ui.messages().empty());
    EXPECT_NE(p.ui.messages().back().text.find(c.toldPart), std::string::npos);
    EXPECT_EQ(p.app.GameRoot.Get(), p.game.program);
    EXPECT_EQ(p.List(), listBefore);
    EXPECT_FALSE(FileExists(p.programDir.program + "\\lj.ini"));
    EXPECT_FALSE(fs::exists(b.host / "Game" / "Logz"));
    EXPECT_EQ(ReadFileBytes(MountListPath(b.program)), "B.wad\r\n");
  }
}

TEST(Shutdown, CloseButtonAsks) {
  Program p;
  p.Start();
  ASSERT_EQ(p.List(), "Game.wad\r\nLogz\\he1.zip\r\n");

  p.ui.QueueAnswer(MessageAnswer::No);
  p.ui.Fire(p.app.main.closeButton, EventKind::Clicked);
  auto last = p.ui.messages().back();
  EXPECT_EQ(last.title, GBK("是否关闭软件"));
  EXPECT_EQ(last.kind, MessageBoxKind::YesNoQuestion);
  EXPECT_TRUE(p.ui.widget(p.app.main.window).minimized);
  EXPECT_TRUE(p.ui.WindowExists(p.app.main.window));
  EXPECT_EQ(p.List(), "Game.wad\r\nLogz\\he1.zip\r\n");

  p.ui.QueueAnswer(MessageAnswer::Yes);
  p.ui.Fire(p.app.main.closeButton, EventKind::Clicked);
  EXPECT_FALSE(p.ui.WindowExists(p.app.main.window));
  EXPECT_FALSE(p.ui.WindowExists(p.app.NewsWindow));
  EXPECT_EQ(p.List(), "Game.wad\r\n");
  EXPECT_EQ(ReadFileBytes(MountStashPath(p.game.program)), "Logz\\he1.zip\r\n");
}

TEST(Shutdown, ATerminationSignalEndsTheProgramAsAConfirmedCloseDoes) {
  Program p;
  ASSERT_TRUE(p.Start());
  ASSERT_EQ(p.List(), "Game.wad\r\nLogz\\he1.zip\r\n");
  const size_t asked = p.ui.messages().size();

  p.ui.RaiseTerminationRequest();
  EXPECT_EQ(p.ui.messages().size(), asked);  // no question
  EXPECT_TRUE(p.ui.quit());
  EXPECT_TRUE(p.app.shutDown);
  EXPECT_FALSE(p.ui.WindowExists(p.app.main.window));
  EXPECT_FALSE(p.ui.WindowExists(p.app.NewsWindow));
  EXPECT_FALSE(p.app.heroes.IsOpen());
  EXPECT_EQ(p.List(), "Game.wad\r\n");
  EXPECT_EQ(ReadFileBytes(MountStashPath(p.game.program)), "Logz\\he1.zip\r\n");

  // A second signal, as a session sends when the first seems slow, finds the work done.
  const std::vector<std::string> destroyed = p.ui.destroyed;
  p.ui.RaiseTerminationRequest();
  EXPECT_EQ(p.ui.destroyed, destroyed);
  EXPECT_EQ(p.List(), "Game.wad\r\n");
  EXPECT_EQ(ReadFileBytes(MountStashPath(p.game.program)), "Logz\\he1.zip\r\n");
}

TEST(Shutdown, ATerminationSignalWhileTheStartupWaitsEndsTheStartup) {
  Program p;
  p.gameFound = false;
  p.ui.onModal = [&](ControlId) {
    p.app.GameRoot.Set(p.game.program);
    p.ui.RaiseTerminationRequest();
  };
  EXPECT_FALSE(p.Start());
  EXPECT_TRUE(p.app.shutDown);
  EXPECT_FALSE(p.ui.WindowExists(p.app.main.window));
  EXPECT_FALSE(p.app.heroes.IsOpen());
  EXPECT_EQ(p.app.HomePanel, kNoControl);
  EXPECT_EQ(p.List(), "Game.wad\r\n");
  EXPECT_EQ(ReadFileBytes(MountStashPath(p.game.program)), "Logz\\he1.zip\r\n");
}

TEST(Shutdown, StopsAndJoinsAWorkerStillFetchingBeforeTheLinesAreWithdrawn) {
  testing::HeldAnswer held;
  std::atomic<bool> gaveUp{false};
  testing::LoopbackServer site;
  site.routes().Get("/packs/ditu3.zip", [&](const httplib::Request&, httplib::Response& a) {
    gaveUp = !held.Hold();
    a.set_content("pack", "application/zip");
  });
  site.Start();
  Program p;
  ASSERT_TRUE(p.Start());
  ASSERT_EQ(p.List(), "Game.wad\r\nLogz\\he1.zip\r\n");

  // A worker that names its pack in MountList once its fetch has returned, whatever came of it:
  // only the join before the withdrawal keeps that line from staying behind.
  std::string fetched = "unset";
  std::atomic<bool> workerEnded{false};
  p.app.workers.Start("download", [&](std::stop_token stop) {
    fetched = HttpGetBytes(site.url("/packs/ditu3.zip"), stop).value_or(std::string());
    EXPECT_TRUE(AddModLine("ditu3.zip", "Logz\\ditu", p.app.GameRoot.Get()));
    workerEnded = true;
  });
  ASSERT_TRUE(held.AwaitArrival());

  p.ui.QueueAnswer(MessageAnswer::Yes);
  p.ui.Fire(p.app.main.closeButton, EventKind::Clicked);
  const bool releasedBeforeTheCloseReturned = held.released();
  held.Release();

  EXPECT_TRUE(p.ui.quit());
  EXPECT_FALSE(releasedBeforeTheCloseReturned);
  EXPECT_FALSE(gaveUp);  // the fetch ended because of the stop, not the server's answer
  EXPECT_TRUE(p.app.workersLeftRunning.empty());
  EXPECT_TRUE(workerEnded);
  EXPECT_EQ(p.app.workers.Held(), 0u);  // joined
  EXPECT_EQ(fetched, "");
  EXPECT_EQ(p.List(), "Game.wad\r\n");
  EXPECT_EQ(ReadFileBytes(MountStashPath(p.game.program)), "Logz\\he1.zip\r\nLogz\\ditu3.zip\r\n");
  EXPECT_FALSE(p.app.heroes.IsOpen());
}

TEST(Shutdown, AStartupTaskStoppedBeforeItsRestoreLeavesTheStashWhole) {
  Program p;
  std::stop_source stop;
  stop.request_stop();
  StartupTask(p.app, stop.get_token());
  EXPECT_EQ(p.List(), "Game.wad\r\n");
  EXPECT_EQ(ReadFileBytes(MountStashPath(p.game.program)), "Logz\\he1.zip\r\n");
  EXPECT_EQ(p.ui.Text(p.app.main.applyButton), "");
  p.ui.DestroyWindow(p.app.main.window);
  EXPECT_EQ(p.List(), "Game.wad\r\n");
  EXPECT_EQ(ReadFileBytes(MountStashPath(p.game.program)), "Logz\\he1.zip\r\n");
}

TEST(Shutdown, AWindowClosedWhileTheStartupWaitsEndsTheStartup) {
  Program p;
  p.gameFound = false;
  // The player chooses the folder, then the window goes before the settings window has closed.
  p.ui.onModal = [&](ControlId) {
    p.app.GameRoot.Set(p.game.program);
    p.ui.DestroyWindow(p.app.main.window);
  };
  BeginOpeningHeroTable(p.app);
  EXPECT_FALSE(p.Start());
  EXPECT_TRUE(p.ui.quit());
  EXPECT_TRUE(p.app.shutDown);
  // The early opening was waited for before the table closed, and nothing opened it again.
  EXPECT_FALSE(p.app.heroes.IsOpen());
  // Nothing more was started: no panel, no StartupTask, the lines still in the stash.
  EXPECT_EQ(p.app.HomePanel, kNoControl);
  EXPECT_EQ(p.app.PackSwitch.Get(), "");
  EXPECT_EQ(p.ui.Text(p.app.main.applyButton), "");
  EXPECT_EQ(p.List(), "Game.wad\r\n");
  EXPECT_EQ(ReadFileBytes(MountStashPath(p.game.program)), "Logz\\he1.zip\r\n");
}

TEST(Navigation, PageSwitch) {
  Program p;
  p.pages.clear();  // no configuration: packs suspended, no site base
  p.Start();
  FakeToolkit& ui = p.ui;
  const size_t before = ui.messages().size();
  struct Case {
    int page;
    std::string message;
  } suspended[] = {{4, GBK("地图皮肤暂停使用！")},
                   {5, GBK("界面美化暂停使用！")},
                   {6, GBK("资源暂停使用！")},
                   {7, GBK("资源暂停使用！")}};
  for (const auto& c : suspended) {
    ui.SetCurrentPage(p.app.main.tab, c.page);
    ui.Fire(p.app.main.tab, EventKind::PageChanged, c.page);
    EXPECT_EQ(ui.CurrentPage(p.app.main.tab), 3) << c.page;
    EXPECT_EQ(ui.messages().back().text, c.message);
    EXPECT_EQ(ui.messages().back().title, GBK("信息："));
    EXPECT_EQ(ui.ControlRect(p.app.main.marker).y, 205);  // left as it was
  }
  EXPECT_EQ(ui.messages().size(), before + 4);

  ui.Fire(p.app.main.tab, EventKind::PageChanged, 8);
  EXPECT_EQ(ui.ControlRect(p.app.main.marker).y, 430);
  const ControlId board = p.app.BoardPanel;
  ASSERT_NE(board, kNoControl);
  EXPECT_EQ(ui.widget(p.app.BoardBrowser).address, "vip/liuyan/aliuyan.php?s=");
  EXPECT_FALSE(ui.widget(p.app.HomePanel).visible);
  ui.Fire(p.app.main.tab, EventKind::PageChanged, 3);
  EXPECT_FALSE(ui.WindowExists(board));
  EXPECT_TRUE(ui.widget(p.app.HomePanel).visible);
  EXPECT_EQ(ui.ControlRect(p.app.main.marker).y, 205);

  ui.Fire(p.app.main.tab, EventKind::PageChanged, 8);
  const ControlId secondBoard = p.app.BoardPanel;
  EXPECT_NE(secondBoard, board);  // made anew, so the page loads again
  ui.Fire(p.app.main.tab, EventKind::PageChanged, 1);
  EXPECT_FALSE(ui.WindowExists(secondBoard));
  EXPECT_FALSE(ui.widget(p.app.HomePanel).visible);
  EXPECT_EQ(ui.ControlRect(p.app.main.marker).y, 115);
  EXPECT_EQ(ui.messages().size(), before + 4);  // the game folder's list exists: no warning

  fs::remove(p.game.host / "Game" / "ClientZips.txt");
  for (int visit = 0; visit < 2; ++visit) {
    ui.Fire(p.app.main.tab, EventKind::PageChanged, 1);
    EXPECT_EQ(ui.messages().back().title, GBK("温馨提示"));
  }
  EXPECT_EQ(ui.messages().size(), before + 6);
}

TEST(Navigation, PacksEnabledAndTheCustomSkinNotice) {
  Program p;
  p.pages["http://remote/"] = ConfigPage(
      "<p>[nnnn]&lt;&lt;1&gt;&gt;[/nnnn]</p><p>[jjjj]&lt;ffts&gt;有风险&lt;/ts&gt;"
      "&lt;bb&gt;" +
      std::string(kOwnVersion) + "&lt;/b&gt;[/jjjj]</p>");
  p.Start();
  const size_t before = p.ui.messages().size();
  p.ui.Fire(p.app.main.tab, EventKind::PageChanged, 5);
  EXPECT_EQ(p.ui.ControlRect(p.app.main.marker).y, 295);
  EXPECT_EQ(p.ui.messages().size(), before);
  p.ui.Fire(p.app.main.tab, EventKind::PageChanged, 2);
  EXPECT_EQ(p.ui.messages().back().text, GBK("有风险"));
  EXPECT_EQ(p.ui.messages().back().title, GBK("提示"));
  EXPECT_EQ(p.ui.ControlRect(p.app.main.marker).y, 160);
}

// 撤销 asks before it undoes the last change (here the start's restore of the stashed lines), and
// tells the result; with nothing left to undo it says so.
TEST(Navigation, UndoAsksThenUndoesTheLastChange) {
  testing::LogFolder state;  // a journal of the test's own
  const auto ReadText = [](const fs::path& path) { return ReadFileBytes(Path::FromHost(path)); };
  Program p;
  p.Start();
  ASSERT_EQ(ReadText(p.game.host / "Game" / "ClientZips.txt"), "Game.wad\r\nLogz\\he1.zip\r\n");
  ASSERT_FALSE(fs::exists(p.game.host / "Cross" / "Teni.txt"));
  FakeToolkit& ui = p.ui;
  const size_t before = ui.messages().size();

  ui.QueueAnswer(MessageAnswer::No);
  ui.Fire(p.app.MainMenu, EventKind::MenuItemChosen, 3);
  ASSERT_EQ(ui.messages().size(), before + 1);
  const std::string question = ui.messages().back().text;
  EXPECT_EQ(question.rfind(GBK("是否撤销上一次修改："), 0), 0u) << GbkToUtf8(question);
  EXPECT_NE(question.find("ClientZips.txt"), std::string::npos) << GbkToUtf8(question);
  EXPECT_EQ(ui.messages().back().title, GBK("询问"));
  EXPECT_EQ(ReadText(p.game.host / "Game" / "ClientZips.txt"), "Game.wad\r\nLogz\\he1.zip\r\n");

  ui.QueueAnswer(MessageAnswer::Yes);
  ui.Fire(p.app.MainMenu, EventKind::MenuItemChosen, 3);
  EXPECT_EQ(ui.messages().back().text, GBK("撤销完成！"));
  EXPECT_EQ(ReadText(p.game.host / "Game" / "ClientZips.txt"), "Game.wad\r\n");
  EXPECT_EQ(ReadText(p.game.host / "Cross" / "Teni.txt"), "Logz\\he1.zip\r\n");

  // The copy of he1.zip that the start made is the change before it; undone too, nothing is left.
  ui.QueueAnswer(MessageAnswer::Yes);
  ui.Fire(p.app.MainMenu, EventKind::MenuItemChosen, 3);
  EXPECT_EQ(ui.messages().back().text, GBK("撤销完成！"));
  EXPECT_FALSE(fs::exists(p.game.host / "Game" / "Logz" / "he1.zip"));
  ui.Fire(p.app.MainMenu, EventKind::MenuItemChosen, 3);
  EXPECT_EQ(ui.messages().back().text, GBK("没有可以撤销的修改。"));
}

// The menu's 故障诊断 runs the checks on a worker and shows their report over the main window, in
// Chinese, once the UI thread takes it up; the toolkit is called from the UI thread alone.
TEST(Navigation, TheDoctorItemShowsTheReportFromAWorker) {
  Program p;
  p.Start();
  FakeToolkit& ui = p.ui;
  // Wine is asked in a prefix of the test's own (which it leaves unmade).
  ScopedEnv winePrefix("WINEPREFIX", (p.game.host / "prefix").string());
  // A pack the list names is missing, and the settings file is not there.
  std::ofstream(p.game.host / "Game" / "ClientZips.txt", std::ios::binary) << "Game.wad\r\nLogz\\ditu3.zip\r\n";
  const size_t before = ui.messages().size();
  ui.Fire(p.app.MainMenu, EventKind::MenuItemChosen, 4);
  EXPECT_EQ(ui.messages().size(), before) << "the report waits for the worker";
  ASSERT_TRUE(ui.RunPostedCallsUntil([&] { return ui.messages().size() > before; }, std::chrono::seconds(60)));
  const FakeToolkit::Message shown = ui.messages().back();
  EXPECT_EQ(shown.title, GBK("故障诊断"));
  EXPECT_EQ(shown.kind, MessageBoxKind::Ok);
  EXPECT_EQ(shown.owner, p.app.main.window);
  EXPECT_EQ(shown.text.rfind(JoinText("[", GBK("正常"), "] ", GBK("游戏目录"), GBK("："), p.game.program), 0), 0u)
      << GbkToUtf8(shown.text);
  EXPECT_NE(shown.text.find(JoinText("[", GBK("错误"), "] ", GBK("已列出的包"), GBK("："))), std::string::npos)
      << GbkToUtf8(shown.text);
  EXPECT_NE(shown.text.find("ditu3.zip"), std::string::npos);
  EXPECT_NE(shown.text.find(GBK("解决：")), std::string::npos);
  EXPECT_EQ(ui.offUiThreadCalls(), 0);
  EXPECT_TRUE(p.app.workers.JoinAll(std::chrono::seconds(30)).empty());
}

TEST(Navigation, MenuAndMovesAndLaunch) {
  Program p;
  p.Start();
  FakeToolkit& ui = p.ui;
  ui.Fire(p.app.main.menuButton, EventKind::Clicked);
  EXPECT_EQ(ui.popUps, 1);
  ui.Fire(p.app.MainMenu, EventKind::MenuItemChosen, 2);
  EXPECT_EQ(p.browserOpened, std::vector<std::string>{"http://site/"});
  ui.Fire(p.app.MainMenu, EventKind::MenuItemChosen, 1);
  EXPECT_EQ(ui.modals, std::vector<std::string>{"SettingsWindow"});

  const Rect news = ui.WindowRect(p.app.NewsWindow);
  ui.MoveWindow(p.app.main.window, 300, 200);
  EXPECT_EQ(ui.WindowRect(p.app.HomePanel).x, 468);
  EXPECT_EQ(ui.WindowRect(p.app.HomePanel).y, 312);
  EXPECT_EQ(ui.WindowRect(p.app.NewsWindow), news);
  ui.Fire(p.app.main.tab, EventKind::PageChanged, 8);
  ui.MoveWindow(p.app.main.window, 10, 20);
  EXPECT_EQ(ui.WindowRect(p.app.BoardPanel).x, 178);
  EXPECT_EQ(ui.WindowRect(p.app.BoardPanel).y, 132);

  ui.Fire(p.app.main.background, EventKind::MousePressed);
  EXPECT_EQ(ui.drags, std::vector<ControlId>{p.app.main.window});
  // The logo drags the window as the strip around it does, and shows the program's picture: an
  // opaque mark in the middle of its box, the corners left to the background.
  ui.Fire(p.app.main.logo, EventKind::MousePressed);
  EXPECT_EQ(ui.drags, (std::vector<ControlId>{p.app.main.window, p.app.main.window}));
  const testing::PngPixels logo = testing::DecodePng(ui.widget(p.app.main.logo).picture);
  ASSERT_EQ(logo.error, "");
  ASSERT_EQ(logo.width, 152u);
  ASSERT_EQ(logo.height, 96u);
  const auto alpha = [&](int x, int y) { return static_cast<unsigned char>(logo.rgba[(y * 152u + x) * 4 + 3]); };
  EXPECT_EQ(alpha(76, 20), 255);
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(151, 95), 0);
  ui.Fire(p.app.main.minimizeButton, EventKind::Clicked);
  EXPECT_TRUE(ui.widget(p.app.main.window).minimized);
  ui.Fire(p.app.main.launchButton, EventKind::Clicked);
  EXPECT_EQ(p.shellOpened, std::vector<std::string>{p.game.program + "\\TCLS\\Client.exe"});

  // The news window's own close button; shutting down afterwards does not miss it.
  ui.Fire(ui.FindControl(p.app.NewsWindow, "按钮EX3"), EventKind::Clicked);
  EXPECT_FALSE(ui.WindowExists(p.app.NewsWindow));
  ui.DestroyWindow(p.app.main.window);
  EXPECT_EQ(p.List(), "Game.wad\r\n");
}

TEST(SettingsWindow, BrowseOkAndCancel) {
  Program p;
  p.gameFound = false;
  TempFolder other;
  fs::create_directories(other.host / "Game");
  std::ofstream(other.host / "Game" / "ClientZips.txt", std::ios::binary) << "x";
  std::vector<std::string> steps;
  p.ui.onModal = [&](ControlId w) {
    FakeToolkit& ui = p.ui;
    const ControlId edit = ui.FindControl(w, "编辑框EX1"), browse = ui.FindControl(w, "按钮EX1"),
                    ok = ui.FindControl(w, "按钮EX4");
    EXPECT_EQ(ui.Text(edit), "");
    ui.Fire(ok, EventKind::Clicked);  // an empty edit box
    steps.push_back(ui.messages().back().text);
    EXPECT_TRUE(ui.IsVisible(w));
    ui.Fire(browse, EventKind::Clicked);  // cancelled: no folder
    steps.push_back(ui.messages().back().text);
    ui.QueueFolder(p.game.program + "\\Game");  // not a game folder
    ui.Fire(browse, EventKind::Clicked);
    steps.push_back(ui.messages().back().text);
    EXPECT_EQ(p.app.GameRoot.Get(), "");
    ui.QueueFolder(other.program);
    ui.Fire(browse, EventKind::Clicked);
    EXPECT_EQ(ui.Text(edit), other.program);
    EXPECT_EQ(p.app.GameRoot.Get(), other.program);  // at once
    ui.Fire(ok, EventKind::Clicked);
    EXPECT_FALSE(ui.IsVisible(w));
  };
  p.Start();
  const std::string okError = GBK("游戏路径不正确！\r\n\r\n请选择 英雄联盟 文件夹\r\n\r\n请重新设置。");
  const std::string browseError = GBK("游戏路径设置错误！\r\n\r\n请选择\"英雄联盟\"文件夹\r\n\r\n请重新设置。");
  EXPECT_EQ(steps, (std::vector<std::string>{okError, browseError, browseError}));
  EXPECT_EQ(ReadIniValue(p.programDir.program + "\\lj.ini", "lujin", "lujin"), other.program);
  EXPECT_EQ(p.app.GameRoot.Get(), other.program);
  EXPECT_TRUE(fs::is_directory(other.host / "Game" / "Logz"));  // the start goes on with the chosen folder
}

TEST(SettingsWindow, EnterAnswersOkAndEscCancels) {
  Program p;
  p.gameFound = false;
  TempFolder other;
  fs::create_directories(other.host / "Game");
  std::ofstream(other.host / "Game" / "ClientZips.txt", std::ios::binary) << "x";
  int runs = 0;
  p.ui.onModal = [&](ControlId w) {
    FakeToolkit& ui = p.ui;
    ++runs;
    const ControlId edit = ui.FindControl(w, "编辑框EX1");
    if (runs == 1) {
      const size_t before = ui.messages().size();
      ui.PressEnter(w);  // 确定 with an empty box: it says so and stays
      ASSERT_EQ(ui.messages().size(), before + 1);
      EXPECT_EQ(ui.messages().back().text, GBK("游戏路径不正确！\r\n\r\n请选择 英雄联盟 文件夹\r\n\r\n请重新设置。"));
      EXPECT_TRUE(ui.IsVisible(w));
      ui.SetText(edit, other.program);
      ui.PressEnter(w);
      EXPECT_FALSE(ui.IsVisible(w));
    } else {
      ui.SetText(edit, "no such folder");
      ui.Fire(w, EventKind::CancelPressed);  // 取消: nothing asked, nothing kept
      EXPECT_FALSE(ui.IsVisible(w));
    }
  };
  ASSERT_TRUE(p.Start());
  const size_t messages = p.ui.messages().size();
  p.ui.Fire(p.app.MainMenu, EventKind::MenuItemChosen, 1);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(p.ui.messages().size(), messages);
  EXPECT_EQ(p.ui.modals, (std::vector<std::string>{"SettingsWindow", "SettingsWindow"}));
}

// The news window waits for the home page, loaded or failed, and comes once: a later load of the
// home page (a page the player follows) brings no second one, nor one closed before.
TEST(Startup, TheNewsWindowFollowsTheHomePage) {
  for (const int loaded : {1, 0}) {
    SCOPED_TRACE(loaded);
    Program p;
    ASSERT_TRUE(StartupSequence(p.app));
    EXPECT_TRUE(p.app.workers.JoinAll(std::chrono::seconds(30)).empty());
    EXPECT_EQ(p.app.NewsWindow, kNoControl);
    EXPECT_TRUE(p.ui.widget(p.app.main.heroGrid).items.empty());
    EXPECT_TRUE(FileExists(ModFolderPath(p.game.program))) << "the rest of the start does not wait";
    p.ui.Fire(p.app.HomeBrowser, EventKind::PageLoaded, loaded);
    EXPECT_FALSE(p.ui.widget(p.app.main.heroGrid).items.empty());
    ASSERT_NE(p.app.NewsWindow, kNoControl);
    EXPECT_EQ(p.ui.widget(p.app.NewsBrowser).address, "http://site/news");
    const ControlId news = p.app.NewsWindow;
    p.ui.Fire(p.app.HomeBrowser, EventKind::PageLoaded, 1);
    EXPECT_EQ(p.app.NewsWindow, news);
    p.ui.Fire(p.app.NewsWindow, EventKind::CancelPressed);
    p.ui.Fire(p.app.HomeBrowser, EventKind::PageLoaded, 1);
    EXPECT_FALSE(p.ui.WindowExists(p.app.NewsWindow));
  }
}

TEST(Startup, OpeningTheGridsPageBeforeTheHomePageHasComeFillsTheGrid) {
  Program p;
  ASSERT_TRUE(StartupSequence(p.app));
  EXPECT_TRUE(p.app.workers.JoinAll(std::chrono::seconds(30)).empty());
  ASSERT_TRUE(p.ui.widget(p.app.main.heroGrid).items.empty());
  p.ui.Fire(p.app.main.tab, EventKind::PageChanged, 1);
  EXPECT_FALSE(p.ui.widget(p.app.main.heroGrid).items.empty());
}

TEST(Navigation, EscClosesTheNewsWindowAsItsCloseButtonDoes) {
  Program p;
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(p.ui.WindowExists(p.app.NewsWindow));
  p.ui.Fire(p.app.main.window, EventKind::CancelPressed);  // Esc in the main window leaves it
  EXPECT_TRUE(p.ui.WindowExists(p.app.NewsWindow));
  p.ui.Fire(p.app.NewsWindow, EventKind::CancelPressed);
  EXPECT_FALSE(p.ui.WindowExists(p.app.NewsWindow));
  EXPECT_TRUE(p.ui.WindowExists(p.app.main.window));
}

TEST(Navigation, CollapseButtonFlashes) {
  Program p;
  std::vector<std::string> shown;
  for (int tick = 0; tick < 4; ++tick) {
    p.ui.Fire(p.app.main.flashTimer, EventKind::TimerTick);
    shown.push_back(p.ui.widget(p.app.main.collapseButton).picture);
  }
  EXPECT_EQ(shown[0], CollapseButtonFrame(2));
  EXPECT_EQ(shown[1], CollapseButtonFrame(3));
  EXPECT_EQ(shown[2], CollapseButtonFrame(1));
  EXPECT_EQ(shown[3], CollapseButtonFrame(2));
  EXPECT_EQ(CollapseButtonFrame(1).substr(1, 3), "PNG");
  EXPECT_NE(CollapseButtonFrame(1), CollapseButtonFrame(2));
}

TEST(Watcher, TimerTicksRunTheWatcher) {
  Program p;
  p.Start();
  p.app.PackSwitch.Set("0");
  p.app.services.findMatchClient = [](std::stop_token) { return std::int64_t{-1}; };
  EXPECT_EQ(p.ui.widget(p.app.main.watchTimer).timerPeriod, 9000);
  p.ui.Fire(p.app.main.watchTimer, EventKind::TimerTick);
  ASSERT_TRUE(p.app.workers.JoinAll(std::chrono::seconds(30)).empty());
  EXPECT_EQ(p.List(), "Game.wad\r\n");  // the pack switch is off: the program's lines are cut
}

// A tick waits for its own search (Wine answers within seconds) on a worker: the timer's handler
// returns while the search is held, a timer tick meanwhile starts no second search, and the
// sighting is counted on the answer of the tick that asked.
TEST(Watcher, TheTickWaitsForItsOwnAnswerOffTheUIThread) {
  Program p;
  p.Start();
  p.app.PackSwitch.Set("1");
  testing::HeldAnswer search;
  std::atomic<int> searches{0};
  p.app.services.findMatchClient = [&](std::stop_token) {
    ++searches;
    search.Hold();
    return std::int64_t{77};
  };
  p.ui.Fire(p.app.main.watchTimer, EventKind::TimerTick);
  ASSERT_TRUE(search.AwaitArrival());
  EXPECT_EQ(p.app.GameSeenCount, 0);  // the handler has returned; the search still waits
  p.ui.Fire(p.app.main.watchTimer, EventKind::TimerTick);
  search.Release();
  ASSERT_TRUE(p.app.workers.JoinAll(std::chrono::seconds(30)).empty());
  EXPECT_EQ(searches, 1);
  EXPECT_EQ(p.app.GameSeenCount, 1);

  for (int tick = 2; tick <= 5; ++tick) {
    p.ui.Fire(p.app.main.watchTimer, EventKind::TimerTick);
    ASSERT_TRUE(p.app.workers.JoinAll(std::chrono::seconds(30)).empty());
    EXPECT_EQ(p.exits.size(), tick == 5 ? 1u : 0u) << "tick " << tick;
  }
  EXPECT_EQ(p.exits, std::vector<int>{0});
  EXPECT_EQ(p.List(), "Game.wad\r\n");  // the fifth sighting withdrew the lines
  EXPECT_EQ(ReadFileBytes(MountStashPath(p.game.program)), "Logz\\he1.zip\r\n");
}

}  // namespace
}  // namespace talvane
