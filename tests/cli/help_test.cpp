// talvane-cli COMMAND --help, for every command: the command's own usage, and nothing done.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace talvane {
namespace {

TEST(CommandHelp, EveryCommandExplainsItselfAndDoesNothing) {
  TempFolder here;
  const char* commands[] = {"help",      "version",     "fetch",     "resolve", "download", "config", "stock",
                            "catalogue", "packs",       "game-root", "mount",   "watch",    "heroes", "skins",
                            "apply",     "clear-skins", "free",      "herodb",  "demo",     "doctor"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    // Where a command would take a file or a folder, "--help" stands in its place.
    const testing::ProgramResult shown = testing::RunProgramWithErrors(
        {"/bin/sh", "-c",
         std::string("cd '") + here.host.string() + "' && " + TALVANE_CLI + " " + command + " --help"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out.rfind(std::string("Usage: talvane-cli ") + command, 0), 0u) << shown.out;
    EXPECT_TRUE(std::filesystem::is_empty(here.host)) << "the command wrote a file";
  }
  const testing::ProgramResult mount = testing::RunProgramWithErrors({TALVANE_CLI, "help", "mount"});
  EXPECT_NE(mount.out.find("MATCH (the text\n            that identifies a program line"), std::string::npos)
      << mount.out;
  EXPECT_NE(mount.out.find("DELETES the Logz folder"), std::string::npos);
}

// The list names the player's commands first, in their order, with examples, and the publisher's
// and developer's commands after them under their own heading. Asked for, it is the output (exit
// 0); without any command it is the error of a wrong call (exit 2).
TEST(CommandHelp, ThePlayersCommandsComeFirstAndNoCommandIsAWrongCall) {
  const std::vector<std::string> order = {"Commands for players:",
                                          "\n  heroes ",
                                          "\n  skins ",
                                          "\n  apply ",
                                          "\n  clear-skins ",
                                          "\n  packs ",
                                          "\n  game-root ",
                                          "\n  watch ",
                                          "\n  doctor ",
                                          "\n  free ",
                                          "\nExamples:",
                                          "talvane-cli apply 安妮 3",
                                          "\nCommands for publishers and developers:",
                                          "\n  catalogue ",
                                          "\n  fetch ",
                                          "\n  mount ",
                                          "\n  demo ",
                                          "\nAbout talvane-cli:",
                                          "\n  help ",
                                          "\n  version "};
  std::string shown;
  for (const char* asked : {"help", "--help", "-h"}) {
    SCOPED_TRACE(asked);
    const testing::ProgramResult run = testing::RunProgramWithErrors({TALVANE_CLI, asked});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: talvane-cli COMMAND [ARGUMENTS]\n", 0), 0u) << run.out;
    size_t at = 0;
    for (const std::string& part : order) {
      const size_t found = run.out.find(part, at);
      EXPECT_NE(found, std::string::npos) << "missing or out of order: " << part << "\n" << run.out;
      if (found != std::string::npos) at = found + part.size();
    }
    // Each command is listed once.
    for (const char* command : {"\n  heroes ", "\n  packs ", "\n  fetch "}) {
      EXPECT_EQ(run.out.find(command), run.out.rfind(command)) << command;
    }
    shown = run.out;
  }
  const testing::ProgramResult bare = testing::RunProgramWithErrors({TALVANE_CLI});
  EXPECT_EQ(bare.exitCode, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(bare.err, shown);
}

// The kinds' words, the keys' other spellings, the default page and --yes are in the help texts.
TEST(CommandHelp, TheHelpTextsShowTheWordsAPlayerTypes) {
  struct Case {
    const char* command;
    std::vector<std::string> parts;
  } cases[] = {
      {"packs",
       {"skins (zzpf", "maps (ditu)", "ui (jiem", "other (qita)", "wards (yanp", "else the page the settings"}},
      {"catalogue", {"skins, maps, ui, other or wards"}},
      {"skins", {"any letter case (annie for Annie)", "安妮", "nearest keys"}},
      {"clear-skins", {"[--yes]", "asks; --yes\nclears without asking"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const testing::ProgramResult run = testing::RunProgramWithErrors({TALVANE_CLI, "help", c.command});
    EXPECT_EQ(run.exitCode, 0);
    for (const std::string& part : c.parts) EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
  }
}

// Malformed numbers and unknown options are refused as wrong calls (exit 2), before anything runs.
TEST(CommandHelp, MalformedNumbersAndUnknownOptionsAreWrongCalls) {
  TempFolder here;
  const std::vector<std::vector<std::string>> calls = {
      {"demo", "settings", "--port", "80abc", "--program-dir", here.host.string()},
      {"demo", "settings", "--port", "", "--program-dir", here.host.string()},
      {"fetch", "http://127.0.0.1:9/", "--method", "abc"},
      {"fetch", "http://127.0.0.1:9/", "--method", "1x"},
      {"packs", "remove", "ditu", "3a", "--game-root", here.host.string()},
      {"packs", "remove", "ditu", "-3", "--game-root", here.host.string()},
      {"game-root", "--program-dri", here.host.string()},
  };
  for (const auto& call : calls) {
    std::vector<std::string> argv = {TALVANE_CLI};
    argv.insert(argv.end(), call.begin(), call.end());
    const testing::ProgramResult run = testing::RunProgramWithErrors(argv);
    EXPECT_EQ(run.exitCode, 2) << call[0] << " " << call[1] << " " << call[2];
    EXPECT_NE(run.err.find("talvane-cli"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(here.host));
}

// A command whose whole work is reading a page fails when the page cannot be had, and says why.
TEST(CommandHelp, ASourceThatCannotBeHadIsAFailure) {
  TempFolder here;
  const std::string missing = (here.host / "gone.html").string();
  const std::vector<std::vector<std::string>> calls = {
      {"config", missing},
      {"stock", missing},
      {"catalogue", missing, "--kind", "ditu"},
      {"free", missing},
      {"config", "http://127.0.0.1:9/config.html"},
  };
  for (const auto& call : calls) {
    std::vector<std::string> argv = {TALVANE_CLI};
    argv.insert(argv.end(), call.begin(), call.end());
    const testing::ProgramResult run = testing::RunProgramWithErrors(argv);
    EXPECT_EQ(run.exitCode, 1) << call[0] << " " << call[1];
    EXPECT_NE(run.err.find(call[1] + ": "), std::string::npos) << run.err;
  }
  // An empty page is a page: it has no values, and that is no failure.
  std::ofstream(here.host / "empty.html");
  EXPECT_EQ(testing::RunProgramWithErrors({TALVANE_CLI, "stock", (here.host / "empty.html").string()}).exitCode, 0);
}

}  // namespace
}  // namespace talvane
