// talvane-cli's game folder commands on a sandbox game folder: the watch's pack switch taken from
// the remote configuration as the window takes it, and a game folder put back to stock whose stock
// list cannot be had.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/game_own_list.h"
#include "game/mount_list.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "tests/support/loopback_server.h"
#include "tests/support/program_run.h"
#include "tests/support/staged_program_folder.h"
#include "tests/support/temp_folder.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;
using testing::ProgramResult;

const std::string kList = "Game\\a.zip\r\nLogz\\ditu1.zip\r\nGame\\b.zip\r\n";
const std::string kCutList = "Game\\a.zip\r\n";  // cut from the first program line on

std::string ConfigPage(const std::string& controlBlock) {
  return "<div class=\"txtcont\"><p>" + controlBlock + "</p><p>[jjjj][/jjjj]<br /><br /></p></div>";
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct GameCommands : ::testing::Test {
  TempFolder program;
  TempFolder game;
  testing::LoopbackServer site;

  void SetUp() override {
    auto& r = site.routes();
    r.Get("/config/on", [](const httplib::Request&, httplib::Response& a) {
      a.set_content(ConfigPage("[nnnn]<<1>>[/nnnn]"), "text/html");
    });
    r.Get("/config/off", [](const httplib::Request&, httplib::Response& a) {
      a.set_content(ConfigPage("[nnnn]<<0>>[/nnnn]"), "text/html");
    });
    r.Get("/config/none", [](const httplib::Request&, httplib::Response& a) {
      a.set_content(ConfigPage("[nnnn][/nnnn]"), "text/html");
    });
    r.Get("/config/gone", [](const httplib::Request&, httplib::Response& a) {
      a.status = 404;
      a.set_content(ConfigPage("[nnnn]<<1>>[/nnnn]"), "text/html");  // an error page is no configuration
    });
    site.Start();
    testing::StageProgramFolder(TALVANE_TEST_BIN_DIR, program.host);
    testing::StageGameFolder(game.host);
  }
  std::string List() const { return ReadFileBytes(MountListPath(game.program)); }
};

TEST_F(GameCommands, WatchTakesThePackSwitchOfTheConfigurationAsTheWindowDoes) {
  const fs::path savedOn = program.host / "on.html";
  std::ofstream(savedOn) << ConfigPage("[nnnn]<<1>>[/nnnn]");
  const std::string offNote =
      "as in the window, the pack switch counts as off, and every tick cuts the program's lines";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string settingsPage;  // the settings' RemotePage
    bool cut;
    std::vector<std::string> err;  // what standard error holds; none: it is empty
  } cases[] = {
      {"--pack-switch 1", {"--pack-switch", "1"}, "", false, {}},
      {"--pack-switch 0", {"--pack-switch", "0"}, "", true, {}},
      {"--pack-switch before --config", {"--pack-switch", "1", "--config", site.url("/config/gone")}, "", false, {}},
      {"a configuration page whose switch is 1", {"--config", site.url("/config/on")}, "", false, {}},
      {"a saved configuration whose switch is 1", {"--config", savedOn.string()}, "", false, {}},
      {"a configuration whose switch is 0", {"--config", site.url("/config/off")}, "", true, {}},
      {"a configuration without a switch", {"--config", site.url("/config/none")}, "", true, {}},
      {"the settings' page, switch 1", {}, site.url("/config/on"), false, {}},
      {"the settings' page, switch 0", {}, site.url("/config/off"), true, {}},
      {"a configuration page that cannot be had",
       {"--config", site.url("/config/gone")},
       site.url("/config/on"),
       true,
       {"talvane-cli: " + site.url("/config/gone") + ": ",
        "talvane-cli watch: the configuration could not be had; " + offNote}},
      {"the settings' page that cannot be had",
       {},
       site.url("/config/gone"),
       true,
       {"talvane-cli watch: the configuration could not be had; " + offNote}},
      {"a saved configuration that is not there",
       {"--config", (program.host / "gone.html").string()},
       "",
       true,
       {"talvane-cli watch: the configuration could not be had; " + offNote}},
      {"no configuration page in the settings", {}, "", true, {"the settings name no configuration page", offNote}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), kList));
    ASSERT_TRUE(WriteIniValue(program.File("talvane.ini"), "addresses", "RemotePage", c.settingsPage));
    std::vector<std::string> argv = {
        TALVANE_CLI, "watch", "--once", "--game-root", game.host.string(), "--program-dir", program.host.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProgramResult run = testing::RunProgramWithErrors(argv);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Holds(run.out, c.cut ? "lines cut (pack switch off)\n" : "lines left alone\n")) << run.out;
    EXPECT_EQ(List(), c.cut ? kCutList : kList);
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    }
    for (const std::string& part : c.err) EXPECT_TRUE(Holds(run.err, part)) << run.err;
  }
}

// A stock list that cannot be had leaves the game lines in place of the stock list: the game
// folder is not back to stock, and the command says why.
TEST_F(GameCommands, AStockListThatCannotBeHadIsAFailure) {
  const fs::path stock = program.host / "stock.html";
  std::ofstream(stock) << "<div class=\"txtcont\"><p>Game\\s.zip<br />------<br /></p></div>";
  const std::string noStock =
      "the stock list could not be had: the package list kept its game lines and lost only the program's";
  const std::string keptWritten =
      "the stock list page could not be had: the game's own list, kept the first time the program changed this "
      "game folder, was written instead";
  struct Case {
    const char* what;
    bool keptList;  // the game's own list was kept when the program first changed the folder
    std::vector<std::string> args;
    int exitCode;
    std::string list;              // MountList afterwards
    std::vector<std::string> err;  // what standard error holds
  } cases[] = {
      {"mount stock from a saved page",
       false,
       {"mount", "stock", "--stock-source", stock.string()},
       0,
       "Game\\s.zip\r\n",
       {}},
      {"mount stock without a source", false, {"mount", "stock"}, 0, "Game\\a.zip\r\nGame\\b.zip\r\n", {}},
      {"mount stock from a page that is not there",
       false,
       {"mount", "stock", "--stock-source", site.url("/stock/gone")},
       1,
       "Game\\a.zip\r\nGame\\b.zip\r\n",
       {"talvane-cli: " + site.url("/stock/gone") + ": ", "talvane-cli mount stock: " + noStock}},
      {"clear-skins from a saved page",
       false,
       {"clear-skins", "--yes", "--stock-source", stock.string(), "--program-dir", program.host.string()},
       0,
       "Game\\s.zip\r\n",
       {}},
      {"clear-skins from a file that is not there",
       false,
       {"clear-skins", "--yes", "--stock-source", (program.host / "gone.html").string(), "--program-dir",
        program.host.string()},
       1,
       "Game\\a.zip\r\nGame\\b.zip\r\n",
       {"talvane-cli clear-skins: " + noStock}},
      // With the game's own list kept, the page that cannot be had is no failure: the copy is written.
      {"mount stock from a page that is not there, the own list kept",
       true,
       {"mount", "stock", "--stock-source", site.url("/stock/gone")},
       0,
       "Game\\a.zip\r\nGame\\b.zip\r\n",
       {"talvane-cli mount stock: " + keptWritten}},
      {"clear-skins from a file that is not there, the own list kept",
       true,
       {"clear-skins", "--yes", "--stock-source", (program.host / "gone.html").string(), "--program-dir",
        program.host.string()},
       0,
       "Game\\a.zip\r\nGame\\b.zip\r\n",
       {"talvane-cli clear-skins: " + keptWritten}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The copy of the game's own list is made by the first change of each run; without it, by none.
    (void)DeleteFile(GameOwnListPath(game.program));
    if (c.keptList) KeepGameOwnList(game.program, "Game\\a.zip\r\nGame\\b.zip\r\n");
    ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), kList));
    ASSERT_TRUE(WriteFileWhole(ModFolderPath(game.program) / "ditu1.zip", "zip"));
    std::vector<std::string> argv = {TALVANE_CLI};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {"--game-root", game.host.string()});
    const ProgramResult run = testing::RunProgramWithErrors(argv);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(List(), c.list);
    // The packs go whether or not the stock list came.
    EXPECT_FALSE(FileExists(ModFolderPath(game.program)));
    for (const std::string& part : c.err) EXPECT_TRUE(Holds(run.err, part)) << run.err;
    fs::create_directories(game.host / "Game" / "Logz");
  }
}

TEST_F(GameCommands, ClearSkinsSaysWhyTheGameFolderWasNotPutBackToStock) {
  const fs::path stock = program.host / "stock.html";
  std::ofstream(stock) << "<div class=\"txtcont\"><p>Game\\s.zip<br />------<br /></p></div>";
  // A list the reset must leave as it is: a zero byte would cut off every line behind it.
  const std::string zero("Game\\a.zip\r\nB\0C\r\n", 17);
  ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), zero));
  const ProgramResult run =
      testing::RunProgramWithErrors({TALVANE_CLI, "clear-skins", "--yes", "--stock-source", stock.string(),
                                     "--program-dir", program.host.string(), "--game-root", game.host.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Holds(
      run.err, "talvane-cli clear-skins: " + (game.host / "Game" / "ClientZips.txt").string() + " holds a zero byte"))
      << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(List(), zero);
  EXPECT_TRUE(IsDirectory(ModFolderPath(game.program)));
}

}  // namespace
}  // namespace talvane
