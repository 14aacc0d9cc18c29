// talvane-cli's hero and skin commands, run as a child process on a program folder of their own
// (the build's cc.edb and settings copied into a sandbox) and a sandbox game folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>

#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/ini.h"
#include "tests/support/loopback_server.h"
#include "tests/support/program_run.h"
#include "tests/support/staged_program_folder.h"
#include "tests/support/temp_folder.h"
#include "text/marker_text.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using testing::RunProgram;

// Each test gets its own temporary program folder, staged from the build output, and its own game
// folder, so no test sees another's files.
struct SkinCommands : ::testing::Test {
  TempFolder program;
  TempFolder game;

  void SetUp() override {
    testing::StageProgramFolder(TALVANE_TEST_BIN_DIR, program.host);
    testing::StageGameFolder(game.host);
  }
  // Prepends the CLI path and, for any command but free, appends --program-dir, so those calls use
  // the sandbox program folder. The check runs after the insert, so args[1] is the command name.
  testing::ProgramResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), TALVANE_CLI);
    if (args[1] != "free") args.insert(args.end(), {"--program-dir", program.host.string()});
    return RunProgram(args);
  }
  // Adds --json, records a failure on a nonzero exit, and parses without exceptions. Output that
  // does not parse gives a discarded value, which fails the later checks instead of throwing.
  json Json(std::vector<std::string> args) {
    args.push_back("--json");
    const testing::ProgramResult r = Cli(args);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return json::parse(r.out, nullptr, /*allow_exceptions=*/false);
  }
  // Reads the applied skin from the heroes listing, not from pz.ini, so it checks what the listing
  // reports. A key not listed adds a failure and returns -1, which matches none of the skin
  // numbers these tests expect.
  double AppliedSkinOf(const std::string& key) {
    for (const json& hero : Json({"heroes"})) {
      if (hero["key"] == key) return hero["appliedSkin"].get<double>();
    }
    ADD_FAILURE() << key << " not listed";
    return -1;
  }
};

// Record numbers are 1-based: record n is element n-1 of the full heroes array, and the indexing
// below relies on this.
TEST_F(SkinCommands, FindAndRoleListTheRecordsOfTheGridsViews) {
  const json found = Json({"heroes", "find", "安妮"});
  ASSERT_EQ(found["records"].size(), 1u);
  const json all = Json({"heroes"});
  const int annie = found["records"][0].get<int>();
  EXPECT_EQ(all[static_cast<size_t>(annie - 1)]["key"], "Annie");

  // The shipped roster has heroes past record 126 in every role.
  const json support = Json({"heroes", "role", "support"});
  ASSERT_FALSE(support["records"].empty());
  EXPECT_GT(Json({"heroes", "role", "marksman"})["records"].back().get<int>(), 126);
  for (const json& n : support["records"]) {
    const json& roles = all[static_cast<size_t>(n.get<int>() - 1)]["roles"];
    EXPECT_NE(std::find(roles.begin(), roles.end(), "support"), roles.end());
  }
  // An unknown role is a usage error, exit 2, unlike a find with no hero, which exits 1.
  EXPECT_EQ(Cli({"heroes", "role", "healer"}).exitCode, 2);
}

// Each search text must find Annie among its results: the key in lower case, in upper case, a
// prefix of it, and two pinyin forms.
TEST_F(SkinCommands, FindGoesByKeyInAnyCaseAndByPinyinAsTheWindowsSearch) {
  const json all = Json({"heroes"});
  const auto keysOf = [&](const json& found) {
    std::vector<std::string> keys;
    for (const json& n : found["records"]) keys.push_back(all[static_cast<size_t>(n.get<int>() - 1)]["key"]);
    return keys;
  };
  struct Case {
    std::string text;
    std::string key;  // a hero the search must find
  } cases[] = {
      {"annie", "Annie"}, {"ANNIE", "Annie"}, {"anni", "Annie"}, {"heianzhinv", "Annie"}, {"hazn", "Annie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> keys = keysOf(Json({"heroes", "find", c.text}));
    EXPECT_NE(std::find(keys.begin(), keys.end(), c.key), keys.end());
  }
  // The whole pinyin of a title finds that hero alone.
  EXPECT_EQ(keysOf(Json({"heroes", "find", "heianzhinv"})), std::vector<std::string>{"Annie"});
}

// Four bad requests: a hero that does not exist, skin numbers 0 and 7, which Annie does not have,
// and a skin that is no number. Each must exit 2 before cc.edb, pz.ini or the mount list is
// touched.
TEST_F(SkinCommands, ApplyRefusesWhatIsNoSkinOfTheHeroAndWritesNothing) {
  const Path list = MountListPath(game.program);
  ASSERT_TRUE(WriteFileWhole(list, "Game\\a.zip\r\nLogz\\he1.zip\r\n"));
  const std::string before = ReadFileBytes((program.host / "cc.edb").string());
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"apply", "Nobody", "1"}, {"apply", "Annie", "0"}, {"apply", "Annie", "7"}, {"apply", "Annie", "x"}}) {
    SCOPED_TRACE(args[1] + " " + args[2]);
    std::vector<std::string> call = args;
    // --game-root is appended after the command's own words, so args[1] and args[2] in the trace
    // stay the hero and the skin.
    call.insert(call.end(), {"--game-root", game.host.string()});
    EXPECT_EQ(Cli(call).exitCode, 2);
  }
  EXPECT_EQ(ReadFileBytes((program.host / "cc.edb").string()), before);
  EXPECT_FALSE(FileExists(AppliedSkinsPath(program.program)));
  EXPECT_EQ(ReadFileBytes(list), "Game\\a.zip\r\nLogz\\he1.zip\r\n");
}

// Applying skin 3 records it in pz.ini and in the listing. It also drops the Logz\he1.zip line
// from the mount list, while the Logz\ditu2.zip line stays.
TEST_F(SkinCommands, ApplyAndClearWriteWhatTheButtonsWrite) {
  const Path list = MountListPath(game.program);
  ASSERT_TRUE(WriteFileWhole(list, "Game\\a.zip\r\nLogz\\he1.zip\r\nLogz\\ditu2.zip\r\n"));
  const testing::ProgramResult applied = Cli({"apply", "Annie", "3", "--game-root", game.host.string()});
  ASSERT_EQ(applied.exitCode, 0) << applied.out;
  EXPECT_EQ(AppliedSkinOf("Annie"), 3);
  EXPECT_EQ(ReadAppliedSkinValue(program.program, "Annie"), "3");
  EXPECT_EQ(ReadFileBytes(list), "Game\\a.zip\r\nLogz\\ditu2.zip\r\n");
  EXPECT_EQ(Json({"skins", "Annie"})["applied"], 3);

  const fs::path stock = program.host / "stock.html";
  // The page given as --stock-source lists Game\a.zip and Game\b.zip before a dash line. After
  // clearing, the mount list is exactly those two lines, so Game\b.zip is added although the list
  // lacked it.
  std::ofstream(stock) << "<div class=\"txtcont\"><p>Game\\a.zip<br />Game\\b.zip<br />------<br /></p></div>";
  // A pack inside the mod folder makes the clear remove a folder that is not empty.
  ASSERT_TRUE(WriteFileWhole(ModFolderPath(game.program) / "ditu2.zip", "zip"));
  const testing::ProgramResult cleared =
      Cli({"clear-skins", "--yes", "--stock-source", stock.string(), "--game-root", game.host.string()});
  ASSERT_EQ(cleared.exitCode, 0) << cleared.out;
  // Clearing puts Annie back on skin 1, the value the listing reports once pz.ini is gone.
  EXPECT_EQ(AppliedSkinOf("Annie"), 1);
  EXPECT_FALSE(FileExists(AppliedSkinsPath(program.program)));
  EXPECT_FALSE(FileExists(ModFolderPath(game.program)));
  EXPECT_FALSE(FileExists(MountStashPath(game.program)));
  EXPECT_EQ(ReadFileBytes(list), "Game\\a.zip\r\nGame\\b.zip\r\n");
}

// Each case resets the mount list and removes pz.ini, then spoils one file. The apply must then
// exit 1 and name the cause on standard error.
TEST_F(SkinCommands, AnApplyWhoseFilesCannotBeWrittenExitsOneWithTheCause) {
  const Path list = MountListPath(game.program);
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* cause;
  };
  const std::vector<Case> cases = {
      {"pz.ini is a folder", [&] { fs::create_directory(ToHostPath(AppliedSkinsPath(program.program))); },
       "pz.ini: it is a folder, not a file; nothing was changed"},
      {"the package list holds a zero byte",
       [&] { ASSERT_TRUE(WriteFileWhole(list, std::string("Game\\a.zip\r\nLogz\\he1.zip") + '\0' + "\r\n")); },
       "holds a zero byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileWhole(list, "Game\\a.zip\r\n"));
    // remove_all deletes pz.ini whether the previous case left it as a file or as a folder.
    fs::remove_all(ToHostPath(AppliedSkinsPath(program.program)));
    c.spoil();
    const testing::ProgramResult run =
        testing::RunProgramWithErrors({TALVANE_CLI, "apply", "Annie", "2", "--program-dir", program.host.string(),
                                       "--game-root", game.host.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
  }
}

// With the program's lines parked in the stash, the apply must edit the stash. The restore then
// brings back Logz\ditu2.zip but not the he1 line the apply took out.
TEST_F(SkinCommands, AnApplyWhileTheLinesAreParkedIsNotUndoneByTheNextRestore) {
  // The window closed (or a match running): the program's lines wait in the stash.
  const Path list = MountListPath(game.program);
  ASSERT_TRUE(WriteFileWhole(list, "Game\\a.zip\r\n"));
  ASSERT_TRUE(WriteFileWhole(MountStashPath(game.program), "Logz\\he1.zip\r\nLogz\\ditu2.zip\r\n"));
  ASSERT_EQ(Cli({"apply", "Annie", "2", "--game-root", game.host.string()}).exitCode, 0);
  ASSERT_EQ(RunProgram({TALVANE_CLI, "mount", "restore", "--game-root", game.host.string()}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(list), "Game\\a.zip\r\nLogz\\ditu2.zip\r\n");
  // Restoring uses up the stash, so the stash file is gone afterwards.
  EXPECT_FALSE(FileExists(MountStashPath(game.program)));
}

TEST_F(SkinCommands, SkinsListsTheNamesWithTheConfigurationsExtraNamesAndFetchesPictures) {
  testing::LoopbackServer site;
  int asked = 0;
  // The handler counts every picture request and answers with a fixed prefix plus the requested
  // name, so each body's size is known in advance.
  site.routes().Get(R"(/html/yxpic/(.*))", [&asked](const httplib::Request& q, httplib::Response& r) {
    ++asked;
    r.set_content("\xFF\xD8\xFF jpeg " + std::string(q.matches[1]), "image/jpeg");
  });
  site.Start();
  // SkinPictureSite in talvane.ini points picture fetches at the loopback server.
  ASSERT_TRUE(WriteIniValue(program.File("talvane.ini"), "addresses", "SkinPictureSite", site.url("/")));
  // The blog post's text as the publisher writes it, with one extra Garen skin.
  const fs::path config = program.host / "config.html";
  // The configuration adds one Garen skin name, so it must come last in the names. Before any
  // fetch, its thumbnail size reads -1.
  std::ofstream(config) << "<div class=\"txtcont\"><p>[jjjj]Garen==-新皮肤||Garen[/jjjj]<br /><br /></p></div>";

  const json before = Json({"skins", "Garen", "--config", config.string()});
  const size_t count = before["names"].size();
  ASSERT_GE(count, 2u);
  EXPECT_EQ(before["names"].back(), "新皮肤");
  EXPECT_EQ(before["pictures"][count - 1]["thumbnailBytes"], -1);

  const json after = Json({"skins", "Garen", "--config", config.string(), "--fetch"});
  // Each skin fetches two pictures, a thumbnail and a splash, so count skins make 2 * count
  // requests; 5 names give 10.
  EXPECT_EQ(asked, static_cast<int>(2 * count));
  // The last skin is numbered count - 1, so numbering starts at 0. Its thumbnail body is the
  // prefix plus its file name, e.g. Garen_4.jpg when there are 5 names.
  const std::string last = "Garen_" + std::to_string(count - 1) + ".jpg";
  EXPECT_EQ(after["pictures"][count - 1]["thumbnailBytes"], static_cast<int>(("\xFF\xD8\xFF jpeg " + last).size()));
  // The pictures are named by their system paths, where the fetch put them.
  for (const json& picture : after["pictures"]) {
    for (const char* which : {"thumbnail", "splash"}) {
      const std::string path = picture[which].get<std::string>();
      SCOPED_TRACE(path);
      const char separator = static_cast<char>(fs::path::preferred_separator);
      // A path holding the other platform's separator fails, so every picture path must be native
      // and lie under the program folder.
      EXPECT_EQ(path.find(separator == '/' ? '\\' : '/'), std::string::npos);
      EXPECT_TRUE(path.starts_with(program.host.string() + separator));
      EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(path)),
                picture[std::string(which) + "Bytes"].get<std::int64_t>());
    }
  }
  // The second fetch must find every file already saved and send no request, leaving the count
  // unchanged.
  Json({"skins", "Garen", "--config", config.string(), "--fetch"});
  EXPECT_EQ(asked, static_cast<int>(2 * count));  // once fetched, never again
}

// Keys with path parts must be refused with exit 2 by both skins --fetch and apply, which must
// also name the problem. The program folder's entries must stay the same, so nothing was created.
TEST_F(SkinCommands, SkinsAndApplyRefuseAKeyThatIsNoPlainNameAndTouchNothing) {
  const std::vector<std::string> before = FolderEntries(program.host);
  struct Case {
    std::string key;
    const char* problem;
  } cases[] = {{"..", "names a folder"},
               {"../../cc", "path separator"},
               {"..\\Annie", "path separator"},
               {"C:Annie", "colon"},
               {"Annie\nGaren", "line break"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"skins", c.key, "--fetch"},
          std::vector<std::string>{"apply", c.key, "2", "--game-root", game.host.string()}}) {
      std::vector<std::string> call = {TALVANE_CLI};
      call.insert(call.end(), args.begin(), args.end());
      call.insert(call.end(), {"--program-dir", program.host.string()});
      const testing::ProgramResult run = testing::RunProgramWithErrors(call);
      EXPECT_EQ(run.exitCode, 2) << args[0];
      EXPECT_NE(run.err.find("is not a plain name"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
    }
  }
  EXPECT_EQ(FolderEntries(program.host), before);
  // The x and d subfolders must also stay empty, which shows no file was written inside them
  // either.
  EXPECT_TRUE(fs::is_empty(program.host / "x"));
  EXPECT_TRUE(fs::is_empty(program.host / "d"));
}

// A find with no hero exits 1. Plain output stays empty, --json still prints an empty records
// list, and both forms give the reason on standard error.
TEST_F(SkinCommands, AFindWithoutAHeroExitsOneAndSaysSo) {
  const testing::ProgramResult plain = testing::RunProgramWithErrors(
      {TALVANE_CLI, "heroes", "find", "no-such-hero", "--program-dir", program.host.string()});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_EQ(plain.out, "");
  EXPECT_NE(plain.err.find("talvane-cli heroes find: no hero is found by no-such-hero"), std::string::npos)
      << plain.err;

  const testing::ProgramResult asJson = testing::RunProgramWithErrors(
      {TALVANE_CLI, "heroes", "find", "不存在", "--json", "--program-dir", program.host.string()});
  EXPECT_EQ(asJson.exitCode, 1);
  // Both sides are parsed, so the comparison ignores spacing in the output.
  EXPECT_EQ(json::parse(asJson.out, nullptr, false), json::parse(R"({"records":[]})")) << asJson.out;
  EXPECT_NE(asJson.err.find("no hero is found by 不存在"), std::string::npos) << asJson.err;
}

TEST_F(SkinCommands, KeysGoInAnyLetterCaseAndByTheChineseNames) {
  // Every form, in any letter case or by one of the Chinese names, must resolve to the key Annie
  // and give the same first skin name.
  const std::vector<std::string> names = {"Annie", "annie", "ANNIE", "安妮", "黑暗之女", "黑暗之女—安妮"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const json skins = Json({"skins", name});
    EXPECT_EQ(skins["key"], "Annie");
    EXPECT_EQ(skins["names"][0], "黑暗之女");
  }
  ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), "Game\\a.zip\r\nLogz\\he1.zip\r\n"));
  const testing::ProgramResult applied = Cli({"apply", "安妮", "2", "--game-root", game.host.string()});
  ASSERT_EQ(applied.exitCode, 0) << applied.out;
  // rfind at position 0 checks that the output starts with the key and skin, so the Chinese name
  // was turned into the key Annie.
  EXPECT_EQ(applied.out.rfind("Annie: skin 2 ", 0), 0u) << applied.out;
  EXPECT_EQ(ReadAppliedSkinValue(program.program, "Annie"), "2");  // the table's key names the line
  EXPECT_EQ(AppliedSkinOf("Annie"), 2);
}

// Unknown keys exit 2 with a message that starts with the command and the key. A near miss adds
// the nearest heroes, while a key near none points at the heroes command. Neither cc.edb nor
// pz.ini may be written.
TEST_F(SkinCommands, AKeyThatNamesNoHeroIsRefusedWithTheNearestOnes) {
  const std::string before = ReadFileBytes((program.host / "cc.edb").string());
  struct Case {
    std::string key;
    std::string said;  // what standard error holds
  } cases[] = {
      {"Anie", "; did you mean Annie (黑暗之女—安妮)?"},
      {"yasou", "did you mean Yasuo ("},
      {"安尼", "did you mean Annie (黑暗之女—安妮)?"},
      {"Qqqqqqqq", "Qqqqqqqq (talvane-cli heroes lists them)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    for (std::vector<std::string> args :
         {std::vector<std::string>{"skins", c.key},
          std::vector<std::string>{"apply", c.key, "2", "--game-root", game.host.string()}}) {
      args.insert(args.begin(), TALVANE_CLI);
      args.insert(args.end(), {"--program-dir", program.host.string()});
      const testing::ProgramResult run = testing::RunProgramWithErrors(args);
      EXPECT_EQ(run.exitCode, 2) << args[1];
      // args[1] is the command because the CLI path was inserted at the front first.
      EXPECT_EQ(run.err.rfind("talvane-cli " + args[1] + ": no hero with the key or name " + c.key, 0), 0u) << run.err;
      EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_EQ(ReadFileBytes((program.host / "cc.edb").string()), before);
  EXPECT_FALSE(FileExists(AppliedSkinsPath(program.program)));
}

// clear-skins deletes every pack and pz.ini: a terminal is asked first, a script says --yes.
struct ClearSkinsQuestion : SkinCommands {
  // The starting mount list; SetUp replaces it with the list as it stands after both applies.
  std::string list = "Game\\a.zip\r\nLogz\\he1.zip\r\nLogz\\ditu2.zip\r\nLogz\\my.zip\r\n";
  fs::path stock;

  // SetUp fills the mod folder with packs of several kinds, parks a wards line in the stash and
  // applies two skins. Each clear can then be checked against this state.
  void SetUp() override {
    SkinCommands::SetUp();
    stock = program.host / "stock.html";
    std::ofstream(stock) << "<div class=\"txtcont\"><p>Game\\a.zip<br />------<br /></p></div>";
    ASSERT_TRUE(WriteFileWhole(MountListPath(game.program), list));
    ASSERT_TRUE(WriteFileWhole(MountStashPath(game.program), "Logz\\yan1.zip\r\n"));
    // ditu1.zip is in the folder but not in the list, so the summary counts two map files but only
    // one listed map line.
    for (const char* pack : {"he1.zip", "ditu1.zip", "ditu2.zip", "my.zip"}) {
      ASSERT_TRUE(WriteFileWhole(ModFolderPath(game.program) / pack, "zip"));
    }
    ASSERT_EQ(Cli({"apply", "Annie", "3", "--game-root", game.host.string()}).exitCode, 0);
    ASSERT_EQ(Cli({"apply", "Garen", "2", "--game-root", game.host.string()}).exitCode, 0);
    // The applies took out the he1 line, so the list is read back and ExpectNothingCleared
    // compares against it.
    list = ReadFileBytes(MountListPath(game.program));  // without the he line the applies took out
  }
  // Builds a clear-skins command line without --yes; callers add --yes or run it on a terminal.
  std::vector<std::string> Call(std::vector<std::string> more = {}) const {
    std::vector<std::string> argv = {TALVANE_CLI,   "clear-skins",      "--stock-source", stock.string(),
                                     "--game-root", game.host.string(), "--program-dir",  program.host.string()};
    argv.insert(argv.end(), more.begin(), more.end());
    return argv;
  }
  // Checks that the mount list, a map pack, the stash, pz.ini and the listing still hold SetUp's
  // state.
  void ExpectNothingCleared() {
    EXPECT_EQ(ReadFileBytes(MountListPath(game.program)), list);
    EXPECT_TRUE(FileExists(ModFolderPath(game.program) / "ditu1.zip"));
    EXPECT_TRUE(FileExists(MountStashPath(game.program)));
    EXPECT_EQ(ReadAppliedSkinValue(program.program, "Annie"), "3");
    EXPECT_EQ(AppliedSkinOf("Annie"), 3);
  }
};

TEST_F(ClearSkinsQuestion, AScriptWithoutYesIsRefusedAndNothingChanges) {
  // Without --yes and without a terminal, the command refuses with exit 2 and prints nothing on
  // standard output.
  const testing::ProgramResult refused = testing::RunProgramWithErrors(Call());
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("talvane-cli clear-skins: "), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("give --yes"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
  ExpectNothingCleared();

  const testing::ProgramResult cleared = testing::RunProgramWithErrors(Call({"--yes"}));
  EXPECT_EQ(cleared.exitCode, 0) << cleared.err;
  EXPECT_EQ(cleared.out, "every skin cleared\n");
  EXPECT_EQ(cleared.err, "");  // nothing asked, nothing told
  EXPECT_EQ(ReadFileBytes(MountListPath(game.program)), "Game\\a.zip\r\n");
  EXPECT_FALSE(FileExists(ModFolderPath(game.program)));
  EXPECT_FALSE(FileExists(AppliedSkinsPath(program.program)));
}

// Only "Y" clears; "n", an empty line and "yes please" all keep everything and exit 1.
TEST_F(ClearSkinsQuestion, ATerminalIsToldWhatGoesAndAsked) {
  struct Case {
    const char* answer;
    bool clears;
  } cases[] = {{"n\n", false}, {"\n", false}, {"yes please\n", false}, {"Y\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const testing::ProgramResult run =
        testing::RunProgramOnTerminal(Call(), "[y/N] ", c.answer, std::chrono::seconds(60));
    // A run killed at the time limit fails at once, instead of being read as a refusal.
    ASSERT_NE(run.exitCode, testing::kKilledAtLimit) << run.out;
    // Terminal output may end lines with CR LF, so line ends are turned into LF before matching.
    const std::string shown = ReplaceAll(run.out, "\r\n", "\n");
    // Two heroes on other skins; each kind's files, listed and parked lines.
    EXPECT_NE(shown.find("heroes on a skin other than their default: 2 (pz.ini is deleted)\n"), std::string::npos)
        << shown;
    // Each regex row gives files, listed and parked counts. For maps, ditu1 and ditu2 are files,
    // only ditu2 is listed, and none is parked. For wards, the one yan1 line is parked.
    for (const char* row :
         {R"(\n    skins \(zzpf\) +1 +0 +0\n)", R"(\n    maps \(ditu\) +2 +1 +0\n)", R"(\n    ui \(jiem\) +0 +0 +0\n)",
          R"(\n    wards \(yanp\) +0 +0 +1\n)", R"(\n    imported +1 +1 +0\n)", R"(files +listed +parked\n)"}) {
      EXPECT_TRUE(std::regex_search(shown, std::regex(row))) << row << "\n" << shown;
    }
    if (!c.clears) {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_NE(shown.find("nothing cleared\n"), std::string::npos) << shown;
      ExpectNothingCleared();
      // A refused case leaves SetUp's state unchanged, so the next case starts from it; Y comes
      // last because it clears.
      continue;
    }
    EXPECT_EQ(run.exitCode, 0) << shown;
    EXPECT_NE(shown.find("every skin cleared\n"), std::string::npos) << shown;
    EXPECT_EQ(ReadFileBytes(MountListPath(game.program)), "Game\\a.zip\r\n");
    EXPECT_FALSE(FileExists(ModFolderPath(game.program)));
    EXPECT_EQ(AppliedSkinOf("Annie"), 1);
  }
}

// The script's keys map holds 14 entries, but only 10 come back, in key-number order from K1 to
// K10.
TEST_F(SkinCommands, FreeListsTheKeysTheStripShows) {
  std::string keys;
  for (int i = 1; i <= 14; ++i)
    keys += (i > 1 ? "," : "") + ("\"" + std::to_string(i) + "\":\"K" + std::to_string(i) + "\"");
  const fs::path script = program.host / "free.js";
  std::ofstream(script) << "LOLherojs.free={\"keys\":{" << keys << "},\"data\":{}};";
  const json free = Json({"free", script.string()});
  ASSERT_EQ(free["keys"].size(), 10u);
  EXPECT_EQ(free["keys"][0], "K1");
  EXPECT_EQ(free["keys"][9], "K10");
}

}  // namespace
}  // namespace talvane
