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
                            "apply",     "clear-skins", "free",      "herodb",  "demo"};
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
