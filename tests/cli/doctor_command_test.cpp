// talvane-cli doctor on a staged program folder and a sandbox game folder: the exit code, the
// terminal's lines and --json.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "tests/support/loopback_server.h"
#include "tests/support/program_run.h"
#include "tests/support/staged_program_folder.h"
#include "tests/support/temp_folder.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

TEST(DoctorCommand, ExitsOneWhenACheckFailsAndPrintsTheSameAsJson) {
  // The test needs a wine command on the path; where none is found, it is skipped rather than
  // failed.
  if (std::system("command -v wine >/dev/null 2>&1") != 0) GTEST_SKIP() << "no wine on this machine";
  TempFolder root;
  const fs::path program = root.host / "program", game = root.host / "game", prefix = root.host / "prefix";
  fs::create_directories(program);
  testing::StageProgramFolder(TALVANE_TEST_BIN_DIR, program);
  testing::StageGameFolder(game);
  // A package list naming one pack, with Windows line endings, lets the package list check pass in
  // the first run.
  std::ofstream(game / "Game" / "ClientZips.txt", std::ios::binary) << "Game.wad\r\n";
  // A prefix of the test's own, with an empty registry; HOME too, so that no other prefix is read.
  fs::create_directories(prefix / "dosdevices");
  // The registry holds only its header line, so the prefix has no entries at all.
  std::ofstream(prefix / "system.reg") << "WINE REGISTRY Version 2\n";
  ScopedEnv home("HOME", (root.host / "home").string());
  ScopedEnv winePrefix("WINEPREFIX", prefix.string());
  testing::LoopbackServer server;
  server.routes().Get("/config",
                      [](const httplib::Request&, httplib::Response& r) { r.set_content("page", "text/html"); });
  server.Start();
  // RemotePage in the staged settings points at the loopback server, which answers with a plain
  // page that holds no configuration.
  ASSERT_TRUE(WriteIniValue(Path::FromHost(program / "talvane.ini"), "addresses", "RemotePage", server.url("/config")));
  const std::vector<std::string> doctor = {TALVANE_CLI,      "doctor",      "--program-dir",
                                           program.string(), "--game-root", game.string()};

  const testing::ProgramResult healthy = testing::RunProgramWithErrors(doctor);
  EXPECT_EQ(healthy.exitCode, 0) << healthy.out << healthy.err;
  // rfind with position 0 only matches at the start, so the game folder line must come first; the
  // state word is padded to eleven columns.
  EXPECT_EQ(healthy.out.rfind("OK         game folder: " + game.string() + " (given)\n", 0), 0u) << healthy.out;
  // No InstallPath in this prefix's registry: a warning, not a failure.
  EXPECT_NE(healthy.out.find("WARN       registry entry: "), std::string::npos) << healthy.out;
  EXPECT_NE(healthy.out.find("NOT KNOWN  game's own list: "), std::string::npos) << healthy.out;

  // Without the package list, that check fails, and one failing check is enough to turn the exit
  // code from 0 to 1.
  fs::remove(game / "Game" / "ClientZips.txt");
  std::vector<std::string> asJson = doctor;
  asJson.push_back("--json");
  const testing::ProgramResult broken = testing::RunProgramWithErrors(asJson);
  EXPECT_EQ(broken.exitCode, 1) << broken.out << broken.err;
  // With --json, the whole of standard output must parse as one JSON array with one row per check.
  const nlohmann::json rows = nlohmann::json::parse(broken.out);
  ASSERT_TRUE(rows.is_array());
  bool listed = false;
  for (const auto& row : rows) {
    // Each row has exactly these four keys and each value is a string, so an extra or missing
    // field fails here.
    ASSERT_EQ(row.size(), 4u) << row.dump();
    for (const char* key : {"check", "state", "detail", "fix"}) ASSERT_TRUE(row.at(key).is_string()) << key;
    if (row["check"] == "package list") {
      listed = true;
      EXPECT_EQ(row["state"], "FAIL");
      EXPECT_NE(row["detail"].get<std::string>().find("ClientZips.txt is missing"), std::string::npos);
      EXPECT_NE(row["fix"].get<std::string>().find("repair the game"), std::string::npos);
    }
  }
  EXPECT_TRUE(listed) << broken.out;
  // The JSON rows keep the terminal's order, with the game folder check first.
  EXPECT_EQ(rows[0]["check"], "game folder");

  // An unexpected extra argument is a usage error, exit 2, kept apart from a failed check's 1.
  const testing::ProgramResult wrong = testing::RunProgramWithErrors({TALVANE_CLI, "doctor", "extra"});
  EXPECT_EQ(wrong.exitCode, 2);
}

}  // namespace
}  // namespace talvane
