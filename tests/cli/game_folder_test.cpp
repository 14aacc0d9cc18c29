// Every talvane-cli command that works on a game folder stops before it changes anything when that
// folder is not there: exit 1, the path named on standard error as a Linux path, nothing written
// into the program folder, nothing made where the folder should be, and no request made.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pack_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/staged_program_folder.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;
using testing::ProgramResult;

struct GameFolderCommands : ::testing::Test {
  TempFolder program;
  TempFolder elsewhere;  // the files the commands are given, and where the game folder is not
  testing::LoopbackServer site;
  std::atomic<int> requests{0};
  std::string configPage, stockPage, zip;

  void SetUp() override {
    site.routes().Get(R"(/.*)", [this](const httplib::Request&, httplib::Response& a) {
      ++requests;
      a.set_content(testing::ZipBytes(60000), "application/zip");
    });
    site.Start();
    testing::StageProgramFolder(TALVANE_TEST_BIN_DIR, program.host);
    configPage = (elsewhere.host / "config.html").string();
    std::ofstream(configPage) << "<div class=\"txtcont\"><p>[nnnn]<<1>>[/nnnn][mmmm][ditu-!-1-!<1-Map----"
                              << site.url("/1.jpg") << "====" << site.url("/ditu1.zip")
                              << "-1>-ditu][/mmmm]</p><p>[jjjj][/jjjj]<br /><br /></p></div>";
    stockPage = (elsewhere.host / "stock.html").string();
    std::ofstream(stockPage) << "<div class=\"txtcont\"><p>Game\\a.zip<br />------<br /></p></div>";
    zip = (elsewhere.host / "mine.zip").string();
    std::ofstream(zip) << "my pack";
  }

  // Every command that takes a game folder, as a player's script calls it; `programDir` says
  // whether the command also takes --program-dir.
  struct Call {
    std::string command;  // as its messages name it
    std::vector<std::string> args;
    bool programDir;
  };
  std::vector<Call> Calls() const {
    return {
        {"packs install", {"packs", "install", "ditu", "1", "--config", configPage}, true},
        {"packs remove", {"packs", "remove", "ditu", "1"}, true},
        {"packs import", {"packs", "import", zip}, true},
        {"mount withdraw", {"mount", "withdraw"}, false},
        {"mount restore", {"mount", "restore"}, false},
        {"mount cut", {"mount", "cut"}, false},
        {"mount stock", {"mount", "stock", "--stock-source", stockPage}, false},
        {"mount add", {"mount", "add", "ditu1.zip", "Logz\\ditu"}, false},
        {"mount remove", {"mount", "remove", "Logz\\ditu"}, false},
        {"watch", {"watch", "--once", "--config", site.url("/config.html")}, true},
        {"apply", {"apply", "Annie", "2"}, true},
        {"clear-skins", {"clear-skins", "--yes", "--stock-source", site.url("/stock.html")}, true},
    };
  }

  ProgramResult Run(const Call& call, const std::string& gameRoot) const {
    std::vector<std::string> argv = {TALVANE_CLI};
    argv.insert(argv.end(), call.args.begin(), call.args.end());
    if (call.programDir) argv.insert(argv.end(), {"--program-dir", program.host.string()});
    if (!gameRoot.empty()) argv.insert(argv.end(), {"--game-root", gameRoot});
    return testing::RunProgramWithErrors(argv);
  }

  // What a command must not have written.
  void ExpectNothingWritten(const std::string& tableBefore) {
    EXPECT_EQ(ReadFileBytes(program.File("cc.edb")), tableBefore);
    EXPECT_FALSE(FileExists(AppliedSkinsPath(program.program)));
    EXPECT_FALSE(fs::exists(program.host / "ditu"));
    EXPECT_EQ(requests, 0);
  }
};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(GameFolderCommands, AGameFolderThatIsNotThereStopsEveryCommand) {
  const std::string table = ReadFileBytes(program.File("cc.edb"));
  const fs::path missing = elsewhere.host / HostFromUtf8("英雄联盟");
  for (const Call& call : Calls()) {
    SCOPED_TRACE(call.command);
    const ProgramResult run = Run(call, Utf8Of(missing));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        Holds(run.err, "talvane-cli " + call.command + ": the game folder " + Utf8Of(missing) + " does not exist\n"))
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(missing));
    ExpectNothingWritten(table);
  }
}

TEST_F(GameFolderCommands, AFileWhereTheGameFolderShouldBeStopsEveryCommand) {
  const std::string table = ReadFileBytes(program.File("cc.edb"));
  const fs::path file = elsewhere.host / "game";
  std::ofstream(file) << "not a folder";
  for (const Call& call : Calls()) {
    SCOPED_TRACE(call.command);
    const ProgramResult run = Run(call, file.string());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        Holds(run.err, "talvane-cli " + call.command + ": the game folder " + file.string() + " is not a folder\n"))
        << run.err;
    EXPECT_EQ(ReadFileBytes(FromHostPath(file)), "not a folder");
    ExpectNothingWritten(table);
  }
}

// The folder the program folder's saved setting names counts only when it is there: the commands
// that find their game folder themselves stop, saying which folder and what named it.
TEST_F(GameFolderCommands, AFoundGameFolderThatIsNotThereStopsTheCommandsThatFindIt) {
  const std::string table = ReadFileBytes(program.File("cc.edb"));
  const fs::path missing = elsewhere.host / "saved";
  ASSERT_TRUE(WriteIniValue(program.File("lj.ini"), "lujin", "lujin", FromHostPath(missing)));
  for (const Call& call : Calls()) {
    if (!call.programDir || call.command == "watch") continue;  // these take --game-root DIR only
    SCOPED_TRACE(call.command);
    const ProgramResult run = Run(call, "");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Holds(run.err, "talvane-cli " + call.command + ": the game folder " + missing.string() +
                                   " (found by: lj.ini) does not exist\n"))
        << run.err;
    EXPECT_FALSE(fs::exists(missing));
    ExpectNothingWritten(table);
  }
  const ProgramResult shown =
      testing::RunProgramWithErrors({TALVANE_CLI, "game-root", "--program-dir", program.host.string()});
  EXPECT_EQ(shown.exitCode, 1);
  EXPECT_EQ(shown.out, "");
  EXPECT_TRUE(Holds(shown.err, "the game folder " + missing.string() + " (found by: lj.ini) does not exist"))
      << shown.err;

  // Once the folder is there, it is shown as found, and the commands work on it.
  testing::StageGameFolder(missing);
  const ProgramResult found =
      testing::RunProgramWithErrors({TALVANE_CLI, "game-root", "--program-dir", program.host.string()});
  EXPECT_EQ(found.exitCode, 0) << found.err;
  EXPECT_EQ(found.out, missing.string() + "\nfound by: lj.ini\n");
  const ProgramResult imported =
      testing::RunProgramWithErrors({TALVANE_CLI, "packs", "import", zip, "--program-dir", program.host.string()});
  EXPECT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_EQ(ReadFileBytes(ModFolderPath(FromHostPath(missing)) / "mine.zip"), "my pack");
}

}  // namespace
}  // namespace talvane
