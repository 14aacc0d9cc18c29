// talvane-cli's game folder commands on a sandbox game folder: a game folder put back to stock
// whose stock list cannot be had, or whose list must be left as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// A stock list that cannot be had leaves the game lines in place of the stock list: the game
// folder is not back to stock, and the command says why.
TEST_F(GameCommands, AStockListThatCannotBeHadIsAFailure) {
  const fs::path stock = program.host / "stock.html";
  std::ofstream(stock) << "<div class=\"txtcont\"><p>Game\\s.zip<br />------<br /></p></div>";
  const std::string noStock =
      "the stock list could not be had: the package list kept its game lines and lost only the program's";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    std::string list;              // MountList afterwards
    std::vector<std::string> err;  // what standard error holds
  } cases[] = {
      {"mount stock from a saved page", {"mount", "stock", "--stock-source", stock.string()}, 0, "Game\\s.zip\r\n", {}},
      {"mount stock without a source", {"mount", "stock"}, 0, "Game\\a.zip\r\nGame\\b.zip\r\n", {}},
      {"mount stock from a page that is not there",
       {"mount", "stock", "--stock-source", site.url("/stock/gone")},
       1,
       "Game\\a.zip\r\nGame\\b.zip\r\n",
       {"talvane-cli: " + site.url("/stock/gone") + ": ", "talvane-cli mount stock: " + noStock}},
      {"clear-skins from a saved page",
       {"clear-skins", "--stock-source", stock.string(), "--program-dir", program.host.string()},
       0,
       "Game\\s.zip\r\n",
       {}},
      {"clear-skins from a file that is not there",
       {"clear-skins", "--stock-source", (program.host / "gone.html").string(), "--program-dir", program.host.string()},
       1,
       "Game\\a.zip\r\nGame\\b.zip\r\n",
       {"talvane-cli clear-skins: " + noStock}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), kList));
    ASSERT_TRUE(WriteFileWhole(ModFolderPath(game.program) + "\\ditu1.zip", "zip"));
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
      testing::RunProgramWithErrors({TALVANE_CLI, "clear-skins", "--stock-source", stock.string(), "--program-dir",
                                     program.host.string(), "--game-root", game.host.string()});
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
