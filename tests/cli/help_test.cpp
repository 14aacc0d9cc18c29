// talvane-cli COMMAND --help, for every command: the command's own usage, and nothing done.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace talvane
