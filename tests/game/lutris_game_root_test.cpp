// The game folder from Lutris' game files: files laid out in a home of the test's own as Lutris
// writes them (a game: section, a system: section, a section named for the runner), in both of
// Lutris' folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/game_root.h"
#include "platform/host_path.h"
#include "platform/lutris.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

// A home with its own default prefix, Lutris' two folders of game files, and prefixes to put the
// game in.
struct LutrisHome {
  TempFolder home;
  ScopedEnv homeEnv{"HOME", home.host.string()};
  ScopedEnv prefixEnv{"WINEPREFIX", (home.host / ".wine").string()};
  ScopedEnv stateEnv{"XDG_STATE_HOME", (home.host / "state").string()};
  TempFolder programDir;
  const fs::path native = home.host / ".config/lutris/games";
  const fs::path flatpak = home.host / ".var/app/net.lutris.Lutris/config/lutris/games";

  LutrisHome() { fs::create_directories(home.host / ".wine" / "dosdevices"); }

  void GameFile(const fs::path& folder, const std::string& name, const std::string& yaml) {
    fs::create_directories(folder);
    std::ofstream(folder / name) << yaml;
  }
  // A prefix below ~/Games whose registry holds the game's install path, D:\<folder> (one name),
  // and whose D: is its drive_d; with the game folder made when `made`.
  fs::path PrefixWithRegistry(const std::string& name, const std::string& folder, bool made = true) {
    const fs::path prefix = home.host / "Games" / name;
    fs::create_directories(prefix / "dosdevices");
    fs::create_directories(prefix / "drive_d");
    fs::create_directory_symlink("../drive_d", prefix / "dosdevices" / "d:");
    if (made) fs::create_directories(prefix / "drive_d" / folder);
    std::ofstream(prefix / "system.reg") << "WINE REGISTRY Version 2\n\n"
                                         << "[Software\\\\Wow6432Node\\\\Tencent\\\\LOL] 1700000000\n"
                                         << "\"InstallPath\"=\"D:\\\\" << folder << "\"\n";
    return prefix;
  }
  // A prefix below ~/Games with the launcher in drive_c/<folder>/TCLS and no registry of the game.
  fs::path PrefixWithLauncher(const std::string& name, const std::string& folder) {
    const fs::path prefix = home.host / "Games" / name;
    fs::create_directories(prefix / "drive_c" / folder / "TCLS");
    std::ofstream(prefix / "drive_c" / folder / "TCLS" / "Client.exe") << "MZ";
    std::ofstream(prefix / "system.reg") << "WINE REGISTRY Version 2\n";
    return prefix;
  }
};

// A Linux path as the program names it: GBK, joined with '\'.
std::string ProgramPathOf(const fs::path& host) {
  std::string path = Utf8ToGbk(host.string());
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string GameFileText(const std::string& game, const std::string& more = "") {
  return more + "game:\n" + game + "system:\n  disable_runtime: true\nwine:\n  version: lutris-ge-8-26-x86_64\n";
}

TEST(LutrisGames, ReadsBothFoldersInOrder) {
  LutrisHome h;
  const std::string home = h.home.host.string();
  // Lutris' own folder, its files by name.
  h.GameFile(h.native, "league-of-legends-1700000002.yml",
             GameFileText("  exe: drive_c/英雄联盟/TCLS/Client.exe\n  prefix: ~/Games/lol\n  arch: win64\n",
                          "name: 英雄联盟\n"));
  h.GameFile(h.native, "lol-cn-1700000001.yml", GameFileText("  prefix: $HOME/Games/cn\n"));
  h.GameFile(h.native, "exe-only-1700000003.yml",
             GameFileText("  exe: " + home + "/Games/x/drive_c/LOL/LeagueClient/LeagueClient.exe\n  args: ''\n"));
  h.GameFile(h.native, "braced-1700000004.yml", GameFileText("  prefix: ${HOME}/Games/b\n  working_dir: ~/Games/b\n"));
  h.GameFile(h.native, "no-digits.yml", GameFileText("  prefix: '~'\n"));
  // Passed over, each with why.
  h.GameFile(h.native, "broken-1700000005.yml", "game:\n  exe: [drive_c/x.exe\n  prefix: ~/Games/x\n");
  h.GameFile(h.native, "native-game-1700000006.yml",
             "game:\n  exe: /usr/games/supertux2\nsystem: {}\nlinux:\n  ld_preload: ''\n");
  h.GameFile(h.native, "runner-named-1700000007.yml", "runner: steam\ngame:\n  appid: 570\n");
  h.GameFile(h.native, "odd-1700000008.yml", GameFileText("  prefix:\n    - one\n    - two\n"));
  h.GameFile(h.native, "relative-1700000009.yml", GameFileText("  prefix: Games/rel\n"));
  h.GameFile(h.native, "no-game-1700000010.yml", "system:\n  env: {}\n");
  h.GameFile(h.native, "nothing-1700000011.yml", GameFileText("  arch: win64\n"));
  h.GameFile(h.native, "notes.txt", "game:\n  prefix: /not/read\n");
  // The Flatpak's folder comes second, whatever its files are named.
  h.GameFile(h.flatpak, "a-first-by-name-1700000000.yml", GameFileText("  prefix: ~/flat\n", "name: Flatpak LoL\n"));

  const LutrisGames read = ReadLutrisGames();
  struct Expected {
    std::string name;
    fs::path prefix;
    std::string exe;
  };
  const std::vector<Expected> expected = {
      {"braced", h.home.host / "Games/b", ""},
      {"exe-only", h.home.host / "Games/x",
       ProgramPathOf(h.home.host / "Games/x/drive_c/LOL/LeagueClient/LeagueClient.exe")},
      {GBK("英雄联盟"), h.home.host / "Games/lol",
       ProgramPathOf(h.home.host / "Games/lol/drive_c/英雄联盟/TCLS/Client.exe")},
      {"lol-cn", h.home.host / "Games/cn", ""},
      {"no-digits", h.home.host, ""},
      {"Flatpak LoL", h.home.host / "flat", ""},
  };
  ASSERT_EQ(read.games.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(read.games[i].name, expected[i].name);
    EXPECT_EQ(read.games[i].prefix.lexically_normal(), expected[i].prefix.lexically_normal());
    EXPECT_EQ(read.games[i].exe, expected[i].exe);
  }
  const std::vector<std::pair<std::string, std::string>> passed = {
      {"broken-1700000005.yml", "is passed over: it is not YAML ("},
      {"native-game-1700000006.yml", "is passed over: its runner is linux, not wine"},
      {"no-game-1700000010.yml", "is passed over: it has no game: section"},
      {"nothing-1700000011.yml", "is passed over: it names neither game.prefix nor game.exe"},
      {"odd-1700000008.yml", "is passed over: game.prefix is not a text"},
      {"relative-1700000009.yml", "is passed over: game.prefix Games/rel is a relative path"},
      {"runner-named-1700000007.yml", "is passed over: its runner is steam, not wine"},
  };
  ASSERT_EQ(read.passedOver.size(), passed.size());
  for (size_t i = 0; i < passed.size(); ++i) {
    EXPECT_EQ(read.passedOver[i].rfind(
                  "the Lutris game file " + (h.native / passed[i].first).string() + " " + passed[i].second, 0),
              0u)
        << read.passedOver[i];
  }
}

TEST(LutrisGames, NoFoldersNoGames) {
  LutrisHome h;
  const LutrisGames read = ReadLutrisGames();
  EXPECT_TRUE(read.games.empty());
  EXPECT_TRUE(read.passedOver.empty());
  // A file that cannot be read is passed over, not a failure (root reads every file, so a folder
  // named as a game file stands in for one).
  fs::create_directories(h.native / "unreadable-1700000000.yml");
  const LutrisGames again = ReadLutrisGames();
  ASSERT_EQ(again.passedOver.size(), 1u);
  EXPECT_NE(again.passedOver[0].find("unreadable-1700000000.yml is passed over: it cannot be read"), std::string::npos)
      << again.passedOver[0];
}

// Where Lutris' games stand in the search: behind the player's own prefixes, before the prefixes
// in ~/Games; a game's prefix registry first, then its program.
TEST(LutrisGames, GameRootFromLutris) {
  struct Case {
    const char* what;
    std::function<void(LutrisHome&)> layout;
    std::function<std::string(LutrisHome&)> folder;  // expected; empty: nothing found
    GameRootSource source;
    std::string name;
    std::vector<std::string> passedOver;  // PassedOverReason of each, with paths as they are
  };
  const Case cases[] = {
      {"a game's prefix holds the registry entry",
       [](LutrisHome& h) {
         h.PrefixWithRegistry("lol", "WeGame");
         h.GameFile(h.native, "lol-1700000000.yml", GameFileText("  prefix: ~/Games/lol\n", "name: LoL CN\n"));
       },
       [](LutrisHome& h) { return ProgramPathOf(h.home.host / "Games/lol/drive_d") + "\\WeGame"; },
       GameRootSource::Lutris,
       "LoL CN",
       {}},
      {"a game's program lies in TCLS: the folder above, without a registry entry",
       [](LutrisHome& h) {
         h.PrefixWithLauncher("lol", "英雄联盟");
         h.GameFile(h.flatpak, "league-1700000000.yml",
                    GameFileText("  exe: ~/Games/lol/drive_c/英雄联盟/TCLS/Client.exe\n"));
       },
       [](LutrisHome& h) { return ProgramPathOf(h.home.host / "Games/lol/drive_c/英雄联盟"); },
       GameRootSource::Lutris,
       "league",
       {}},
      {"another game's program names no folder; the next file's does",
       [](LutrisHome& h) {
         h.PrefixWithLauncher("lol", "英雄联盟");
         h.GameFile(h.native, "a-other-1700000000.yml", GameFileText("  exe: ~/Games/lol/drive_c/other/game.exe\n"));
         h.GameFile(h.native, "b-lol-1700000000.yml",
                    GameFileText("  exe: drive_c/英雄联盟/TCLS/client.EXE\n  prefix: ~/Games/lol\n"));
       },
       [](LutrisHome& h) { return ProgramPathOf(h.home.host / "Games/lol/drive_c/英雄联盟"); },
       GameRootSource::Lutris,
       "b-lol",
       {}},
      {"Lutris comes before the registry of the prefixes in ~/Games",
       [](LutrisHome& h) {
         h.PrefixWithRegistry("aaa-other", "Elsewhere");
         h.PrefixWithLauncher("lol", "英雄联盟");
         h.GameFile(h.native, "lol-1700000000.yml",
                    GameFileText("  exe: ~/Games/lol/drive_c/英雄联盟/TCLS/Client.exe\n"));
       },
       [](LutrisHome& h) { return ProgramPathOf(h.home.host / "Games/lol/drive_c/英雄联盟"); },
       GameRootSource::Lutris,
       "lol",
       {}},
      {"the player's own prefix comes before Lutris",
       [](LutrisHome& h) {
         fs::create_directories(h.home.host / ".wine/drive_c/own");
         fs::create_directory_symlink("../drive_c", h.home.host / ".wine/dosdevices/c:");
         std::ofstream(h.home.host / ".wine/system.reg")
             << "[Software\\\\Tencent\\\\LOL] 1\n\"InstallPath\"=\"C:\\\\own\"\n";
         h.PrefixWithLauncher("lol", "英雄联盟");
         h.GameFile(h.native, "lol-1700000000.yml",
                    GameFileText("  exe: ~/Games/lol/drive_c/英雄联盟/TCLS/Client.exe\n"));
       },
       [](LutrisHome&) { return std::string("C:\\own"); },
       GameRootSource::Registry,
       "",
       {}},
      {"a missing prefix and a missing folder are passed over; then ~/Games' registry",
       [](LutrisHome& h) {
         h.PrefixWithRegistry("zzz-managed", "Managed");
         h.GameFile(h.native, "a-gone-1700000000.yml", GameFileText("  prefix: ~/Games/gone\n", "name: Gone\n"));
         h.GameFile(h.native, "b-moved-1700000000.yml",
                    GameFileText("  exe: ~/Games/moved/drive_c/LOL/LeagueClient/LeagueClient.exe\n"));
       },
       [](LutrisHome& h) { return ProgramPathOf(h.home.host / "Games/zzz-managed/drive_d") + "\\Managed"; },
       GameRootSource::Registry,
       "",
       {"the Wine prefix ~/Games/gone (named by: Lutris (Gone)) does not exist",
        "the game folder ~/Games/moved/drive_c/LOL (found by: Lutris (b-moved)) does not exist"}},
      {"a registry entry naming a missing folder is passed over; the same game's program is taken",
       [](LutrisHome& h) {
         h.PrefixWithRegistry("lol", "Gone", false);
         fs::create_directories(h.home.host / "Games/lol/drive_c/英雄联盟/TCLS");
         h.GameFile(h.native, "lol-1700000000.yml",
                    GameFileText("  exe: drive_c/英雄联盟/TCLS/Client.exe\n  prefix: ~/Games/lol\n"));
       },
       [](LutrisHome& h) { return ProgramPathOf(h.home.host / "Games/lol/drive_c/英雄联盟"); },
       GameRootSource::Lutris,
       "lol",
       {"the game folder ~/Games/lol/drive_d\\Gone (found by: Lutris (lol)) does not exist"}},
      {"broken and non-wine files give nothing",
       [](LutrisHome& h) {
         h.PrefixWithLauncher("lol", "英雄联盟");
         h.GameFile(h.native, "broken-1700000000.yml", "game: {exe: ~/Games/lol/drive_c/英雄联盟/TCLS/Client.exe\n");
         h.GameFile(h.native, "native-1700000000.yml",
                    "game:\n  exe: ~/Games/lol/drive_c/英雄联盟/TCLS/Client.exe\nlinux: {}\n");
       },
       [](LutrisHome&) { return std::string(); },
       GameRootSource::None,
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LutrisHome h;
    c.layout(h);
    const GameRootFound found = FindGameRoot(h.programDir.program);
    EXPECT_EQ(found.folder, c.folder(h));
    EXPECT_EQ(found.source, c.source);
    EXPECT_EQ(GbkToUtf8(found.sourceName), c.name);
    const std::string home = ProgramPathOf(h.home.host);
    std::vector<std::string> passed;
    for (const PassedOver& p : found.passedOver) {
      std::string reason = PassedOverReason(p, GbkToUtf8);
      // The home as "~", so that the table reads.
      for (std::string homeText = GbkToUtf8(home); reason.find(homeText) != std::string::npos;) {
        reason.replace(reason.find(homeText), homeText.size(), "~");
      }
      for (std::string homeText = h.home.host.string(); reason.find(homeText) != std::string::npos;) {
        reason.replace(reason.find(homeText), homeText.size(), "~");
      }
      std::replace(reason.begin(), reason.end(), '\\', '/');
      passed.push_back(reason);
    }
    std::vector<std::string> expected = c.passedOver;
    for (std::string& e : expected) std::replace(e.begin(), e.end(), '\\', '/');
    EXPECT_EQ(passed, expected);
  }
}

// What the player reads: the settings window's note and talvane-cli game-root's words.
TEST(LutrisGames, GameRootCommandAndNoteNameTheGame) {
  LutrisHome h;
  h.PrefixWithLauncher("lol", "英雄联盟");
  h.GameFile(h.native, "a-broken-1700000000.yml", "game: [\n");
  h.GameFile(h.native, "b-moved-1700000000.yml",
             GameFileText("  exe: ~/Games/moved/drive_c/LOL/TCLS/Client.exe\n", "name: 英雄联盟 旧\n"));
  const fs::path moved = h.home.host / "Games/moved/drive_c/LOL";

  GameRootFound found = FindGameRoot(h.programDir.program);
  EXPECT_EQ(found.source, GameRootSource::None);
  EXPECT_EQ(GameRootNote(found),
            JoinText(GBK("找到的游戏目录不存在："), ProgramPathOf(moved), GBK("（Lutris (英雄联盟 旧)）")));
  testing::ProgramResult run = testing::RunProgramWithErrors({TALVANE_CLI, "game-root"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("talvane-cli game-root: the Lutris game file " +
                         (h.native / "a-broken-1700000000.yml").string() + " is passed over: it is not YAML"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("talvane-cli game-root: the game folder " + moved.string() +
                         " (found by: Lutris (英雄联盟 旧)) does not exist\n"),
            std::string::npos)
      << run.err;

  h.GameFile(h.native, "c-lol-1700000000.yml",
             GameFileText("  exe: ~/Games/lol/drive_c/英雄联盟/TCLS/Client.exe\n", "name: 英雄联盟\n"));
  run = testing::RunProgramWithErrors({TALVANE_CLI, "game-root"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, (h.home.host / "Games/lol/drive_c/英雄联盟").string() + "\nfound by: Lutris (英雄联盟)\n");
}

}  // namespace
}  // namespace talvane
