/*
 * Tests how the game folder is located and reported. RegistryFileValue reads a value out of a Wine
 * registry file's text. FindGameRoot and FindGameRootAmong draw on the saved lj.ini setting,
 * running launchers and the registry, and record each candidate they reject as passed over, with
 * its source and reason. GameRootNote and PassedOverReason turn those records into the player's
 * text. The process listing reads a /proc-like tree for each process's image path and owner.
 * Machine gives every test its own HOME and default prefix, and FakeLauncher forks a real process
 * whose argv[0] poses as a launcher.
 */
#include "game/game_root.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "platform/ini.h"
#include "platform/registry.h"
#include "platform/testing/processes.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

// "D:\Games\英雄联盟" as Wine writes it into system.reg: backslashes doubled, characters past ASCII
// as \x escapes.
const char* kRegistry =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n\n"
    "#arch=win64\n\n"
    "[Software\\\\Microsoft\\\\Other] 1700000000\n"
    "\"InstallPath\"=\"C:\\\\wrong\"\n\n"
    "[Software\\\\Wow6432Node\\\\Tencent\\\\LOL] 1700000000\n"
    "#time=1d9e0c1b2a3f4e5\n"
    "\"Version\"=dword:00000001\n"
    "\"InstallPath\"=\"D:\\\\Games\\\\\\x82f1\\x96c4\\x8054\\x76df\"\n";

// Key and value names match without letter case. A missing key, or a value that is not a string,
// gives empty text. An unbraced \x takes at most four hex digits, while braces take any number. A
// lone or misordered UTF-16 half, and a code point past U+10FFFF, each become U+FFFD. The typed
// str(2): form and the default value @ (asked for by an empty name) are read as plain strings.
TEST(Registry, ReadsWineRegistryFiles) {
  struct Case {
    std::string text, key, value, expected;
  } cases[] = {
      {kRegistry, "Software\\Wow6432Node\\Tencent\\LOL", "InstallPath", "D:\\Games\\英雄联盟"},
      {kRegistry, "SOFTWARE\\WOW6432NODE\\TENCENT\\LOL", "installpath", "D:\\Games\\英雄联盟"},
      {kRegistry, "Software\\Tencent\\LOL", "InstallPath", ""},
      {kRegistry, "Software\\Wow6432Node\\Tencent\\LOL", "Version", ""},  // not a text
      // A character past U+FFFF: Wine writes its two UTF-16 halves, each as an escape.
      {"[A] 1\n\"v\"=\"D:\\\\\\xd840\\xdc0b\\x82f1\"\n", "A", "v", "D:\\\U0002000B英"},
      {"[A] 1\n\"v\"=\"\\x{d83d}\\x{de00}!\"\n", "A", "v", "\U0001F600!"},
      {"[A] 1\n\"v\"=\"\\xd83dx\"\n", "A", "v", "\uFFFDx"},             // a high half alone
      {"[A] 1\n\"v\"=\"\\xde00\\xd83d\"\n", "A", "v", "\uFFFD\uFFFD"},  // halves out of order
      {"[A] 1\n\"v\"=str(2):\"%ProgramFiles%\\\\x\"\n", "A", "v", "%ProgramFiles%\\x"},
      {"[A] 1\r\n\"v\"=\"say \\\"hi\\\"\\ttab\"\r\n", "A", "v", "say \"hi\"\ttab"},
      {"[A] 1\n@=\"default\"\n", "A", "", "default"},
      {"[A] 1\n\"v\"=\"\\x{4e2d}1\"\n", "A", "v", "中1"},
      {"[A] 1\n\"v\"=\"\\x4e2d1\"\n", "A", "v", "中1"},  // at most four hex digits
      // Braces hold any number of digits, but no character lies past U+10FFFF.
      {"[A] 1\n\"v\"=\"\\x{110000}\\x{d83d82}\\x{1000000000041}!\"\n", "A", "v", "\uFFFD\uFFFD\uFFFD!"},
  };
  // The key is printed on failure so the failing row can be told apart in a loop.
  for (const auto& c : cases) EXPECT_EQ(RegistryFileValue(c.text, c.key, c.value), c.expected) << c.key;
}

// A home with a default Wine prefix and a second prefix as Lutris makes them.
struct Machine {
  // Members are built in declaration order, so the temporary home exists before HOME and
  // WINEPREFIX are pointed into it.
  TempFolder home;
  ScopedEnv homeEnv{"HOME", home.host.string()};
  ScopedEnv prefixEnv{"WINEPREFIX", (home.host / ".wine").string()};
  TempFolder programDir;

  // Only dosdevices is made. Drive letters are added by each test as symlinks, so a registry path
  // resolves only once its drive is linked.
  Machine() { fs::create_directories(home.host / ".wine" / "dosdevices"); }
  // The ofstream truncates, so a second call replaces the prefix's earlier system.reg.
  void Registry(const fs::path& prefix, const std::string& text) {
    fs::create_directories(prefix);
    std::ofstream(prefix / "system.reg") << text;
  }
};

TEST(FindGameRoot, SavedSettingThenRegistry) {
  Machine m;
  // With no lj.ini, no registry and no launcher, nothing is found and the source is None.
  EXPECT_EQ(FindGameRoot(m.programDir.program).source, GameRootSource::None);
  m.Registry(m.home.host / ".wine", kRegistry);
  // The registry's folder is not there: passed over, and nothing else runs.
  GameRootFound found = FindGameRoot(m.programDir.program);
  // D: is not linked yet, so the registry's folder cannot exist. It is passed over, and its folder
  // is kept as GBK text.
  EXPECT_EQ(found.source, GameRootSource::None);
  ASSERT_EQ(found.passedOver.size(), 1u);
  EXPECT_EQ(found.passedOver[0].source, GameRootSource::Registry);
  EXPECT_EQ(found.passedOver[0].folder, GBK("D:\\Games\\英雄联盟"));
  EXPECT_EQ(GameRootNote(found), GBK("找到的游戏目录不存在：D:\\Games\\英雄联盟"));

  // Once D: names a folder that holds it, the registry's path is the result, as stored.
  TempFolder drive;
  fs::create_directories(drive.host / "Games" / "英雄联盟");
  // Linking d: to the temporary drive makes D:\Games\英雄联盟 resolve to drive.host/Games/英雄联盟.
  fs::create_directory_symlink(drive.host, m.home.host / ".wine" / "dosdevices" / "d:");
  found = FindGameRoot(m.programDir.program);
  EXPECT_EQ(found.source, GameRootSource::Registry);
  EXPECT_EQ(found.folder, GBK("D:\\Games\\英雄联盟"));  // the program's own prefix: the path as stored
  EXPECT_TRUE(found.passedOver.empty());

  // lj.ini wins, when its folder is there; when it is not, it still decides: nothing is found.
  TempFolder saved;
  // lj.ini holds the saved folder as a Windows path under section lujin, key lujin, in the program
  // folder.
  ASSERT_TRUE(WriteIniValue(m.programDir.program + "\\lj.ini", "lujin", "lujin", saved.program));
  found = FindGameRoot(m.programDir.program);
  EXPECT_EQ(found.source, GameRootSource::SavedSetting);
  EXPECT_EQ(found.folder, saved.program);
  // A saved folder that does not exist still ends the search. The registry, though present and
  // valid now, is not consulted, and the only passed-over entry is the lj.ini one.
  ASSERT_TRUE(WriteIniValue(m.programDir.program + "\\lj.ini", "lujin", "lujin", "E:\\saved"));
  found = FindGameRoot(m.programDir.program);
  EXPECT_EQ(found.source, GameRootSource::None);
  EXPECT_EQ(found.folder, "");
  ASSERT_EQ(found.passedOver.size(), 1u);
  EXPECT_EQ(found.passedOver[0].source, GameRootSource::SavedSetting);
  EXPECT_EQ(PassedOverReason(found.passedOver[0], nullptr),
            "the game folder E:\\saved (found by: lj.ini) does not exist");
}

// Which running launcher gives the game folder: only the program's own user's, and only when the
// folder it names is there.
TEST(FindGameRoot, LaunchersOfTheSameUserOnly) {
  Machine m;
  TempFolder game, other;
  // This folder is never created, so a launcher under it must be passed over as Missing.
  const std::string missing = game.program + "\\gone";
  // These map fake process IDs to image paths. The search's lookup returns empty text for any ID
  // not listed here.
  const std::map<int, std::string> paths = {
      {10, game.program + "\\TCLS\\Client.exe"},
      {11, other.program + "\\TCLS\\Client.exe"},
      {12, missing + "\\TCLS\\Client.exe"},
      {13, game.program + "\\LeagueClient\\LeagueClient.exe"},
      {14, "C:\\Client.exe"},
      {15, other.program + "\\LeagueClient\\LeagueClient.exe"},
  };
  // The second number is the process ID looked up in paths, and the last text is the owner
  // compared with the search's user "1000". An empty owner counts as another user's.
  const ProcessRecord ours10{1, 10, "Client.exe", "", "1000"}, theirs11{1, 11, "Client.exe", "", "1001"},
      oursMissing12{1, 12, "Client.exe", "", "1000"}, oursLeague13{1, 13, "LeagueClient.exe", "", "1000"},
      oursNoTcls14{1, 14, "Client.exe", "", "1000"}, theirsLeague15{1, 15, "LeagueClient.exe", "", "1001"},
      unknown11{1, 11, "Client.exe", "", ""};
  using Why = PassedOverWhy;
  struct Case {
    const char* what;
    std::vector<ProcessRecord> processes;
    std::string folder;
    GameRootSource source;
    std::vector<std::pair<int, Why>> passedOver;  // process and why
  };
  // Client.exe (Launcher) is preferred over LeagueClient.exe (ClientLauncher) whatever their
  // order. Other users' processes and our own launchers whose folder is missing are passed over,
  // and the search goes on. Our own Client.exe outside TCLS still ends the search, as Launcher
  // with an empty folder, even with a usable LeagueClient.exe after it.
  const Case cases[] = {
      {"our launcher", {ours10}, game.program, GameRootSource::Launcher, {}},
      {"another user's launcher alone", {theirs11}, "", GameRootSource::None, {{11, Why::OtherUsersLauncher}}},
      {"another user's first, then ours",
       {theirs11, ours10},
       game.program,
       GameRootSource::Launcher,
       {{11, Why::OtherUsersLauncher}}},
      {"a launcher whose owner is unknown", {unknown11}, "", GameRootSource::None, {{11, Why::OtherUsersLauncher}}},
      {"our launcher's folder is gone", {oursMissing12}, "", GameRootSource::None, {{12, Why::Missing}}},
      {"gone, then LeagueClient.exe",
       {oursMissing12, oursLeague13},
       game.program,
       GameRootSource::ClientLauncher,
       {{12, Why::Missing}}},
      {"another user's Client.exe, our LeagueClient.exe",
       {theirs11, oursLeague13},
       game.program,
       GameRootSource::ClientLauncher,
       {{11, Why::OtherUsersLauncher}}},
      {"only other users' launchers",
       {theirs11, theirsLeague15},
       "",
       GameRootSource::None,
       {{11, Why::OtherUsersLauncher}, {15, Why::OtherUsersLauncher}}},
      {"our launcher outside TCLS: it runs, naming none",
       {oursNoTcls14, oursLeague13},
       "",
       GameRootSource::Launcher,
       {}},
      {"Client.exe wins over LeagueClient.exe", {oursLeague13, ours10}, game.program, GameRootSource::Launcher, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The search is given the process lister, the current user and the image-path lookup, with the
    // last member left empty. This lets FindGameRootAmong run without any real processes.
    const GameRootSearch search{[&c] { return c.processes; },
                                "1000",
                                [&paths](int pid) { return paths.count(pid) ? paths.at(pid) : std::string(); },
                                {}};
    const GameRootFound found = FindGameRootAmong(m.programDir.program, search);
    EXPECT_EQ(found.folder, c.folder);
    EXPECT_EQ(found.source, c.source);
    std::vector<std::pair<int, Why>> passed;
    for (const PassedOver& p : found.passedOver) passed.emplace_back(p.processId, p.why);
    EXPECT_EQ(passed, c.passedOver);
  }

  // What the player reads of them.
  GameRootFound found =
      FindGameRootAmong(m.programDir.program, {[&] {
                                                 // Here the lookup uses paths.at, since both process
                                                 // IDs are known entries.
                                                 return std::vector<ProcessRecord>{theirs11, oursMissing12};
                                               },
                                               "1000",
                                               [&paths](int pid) { return paths.at(pid); },
                                               {}});
  // The note has one GBK line per passed-over entry, in the order they were met, joined by CRLF.
  EXPECT_EQ(GameRootNote(found), GBK("游戏进程属于其他用户，已忽略：Client.exe\r\n找到的游戏目录不存在：") + missing);
  EXPECT_EQ(PassedOverReason(found.passedOver[0], nullptr),
            "Client.exe (process 11) runs as another user; its game folder is none of this user's and is passed over");
}

TEST(FindGameRoot, BothRegistryViewsThe32BitOneWins) {
  Machine m;
  m.Registry(m.home.host / ".wine",
             "WINE REGISTRY Version 2\n\n"
             "[Software\\\\Tencent\\\\LOL] 1700000000\n"
             "\"InstallPath\"=\"C:\\\\sixty-four\"\n\n"
             "[Software\\\\Wow6432Node\\\\Tencent\\\\LOL] 1700000000\n"
             "\"InstallPath\"=\"D:\\\\thirty-two\"\n");
  // Both views' folders exist, so only the choice of registry view decides the result.
  TempFolder drive;  // both folders are there: the view decides
  fs::create_directories(drive.host / "thirty-two");
  fs::create_directories(m.home.host / ".wine" / "drive_c" / "sixty-four");
  fs::create_directory_symlink(drive.host, m.home.host / ".wine" / "dosdevices" / "d:");
  fs::create_directory_symlink("../drive_c", m.home.host / ".wine" / "dosdevices" / "c:");
  const GameRootFound found = FindGameRoot(m.programDir.program);
  EXPECT_EQ(found.source, GameRootSource::Registry);
  // The Wow6432Node view wins over the plain Software key.
  EXPECT_EQ(found.folder, "D:\\thirty-two");
}

TEST(FindGameRoot, RegistryOfAnotherPrefixNamesItsFolder) {
  Machine m;
  const fs::path lutris = m.home.host / "Games" / "league-of-legends";
  // The registry lives in a prefix other than WINEPREFIX, with its own d: linked to its drive_d.
  m.Registry(lutris, kRegistry);
  fs::create_directories(lutris / "drive_d" / "Games" / "英雄联盟");
  fs::create_directories(lutris / "dosdevices");
  fs::create_directory_symlink("../drive_d", lutris / "dosdevices" / "d:");
  const GameRootFound found = FindGameRoot(m.programDir.program);
  EXPECT_EQ(found.source, GameRootSource::Registry);
  // For a prefix that is not the program's own, the result is that drive's Linux folder with '\'
  // separators, converted to GBK, rather than the D: path as stored.
  std::string expected = (lutris / "drive_d").string();
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(found.folder, Utf8ToGbk(expected + "\\Games\\英雄联盟"));
}

// A child process whose argv[0] is a launcher's Windows path, as Wine shows it.
class FakeLauncher {
 public:
  // The child execs /bin/sleep with argv[0] replaced, and _exit(127) keeps it from running on in
  // the test's code if exec fails.
  explicit FakeLauncher(const std::string& argv0) {
    pid_ = fork();
    if (pid_ == 0) {
      execl("/bin/sleep", argv0.c_str(), "30", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Wait until the new program image shows its argv[0].
    for (int i = 0; i < 200; ++i) {
      std::ifstream cmdline("/proc/" + std::to_string(pid_) + "/cmdline");
      std::string first;
      std::getline(cmdline, first, '\0');
      if (first == argv0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Killing and then reaping the child keeps it from showing in the listings of later cases.
  ~FakeLauncher() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  int pid() const { return pid_; }

 private:
  pid_t pid_;
};

TEST(FindGameRoot, RunningLaunchers) {
  Machine m;
  TempFolder drive;
  fs::create_directories(drive.host / "Games" / "英雄联盟");
  fs::create_directories(drive.host / "games" / "lol");
  fs::create_directory_symlink(drive.host, m.home.host / ".wine" / "dosdevices" / "d:");
  {
    // The real process listing finds this child. The folder is the Windows path cut before
    // \LeagueClient, in GBK.
    FakeLauncher league("D:\\Games\\英雄联盟\\LeagueClient\\LeagueClient.exe");
    GameRootFound found = FindGameRoot(m.programDir.program);
    EXPECT_EQ(found.source, GameRootSource::ClientLauncher);
    EXPECT_EQ(found.folder, GBK("D:\\Games\\英雄联盟"));

    // Matching by name ignores letter case, and the folder keeps the launcher's own lower-case
    // spelling. With both launchers alive, Client.exe decides.
    FakeLauncher client("d:\\games\\lol\\tcls\\client.exe");  // lower case is cut the same way
    EXPECT_EQ(ProcessIdByName("Client.exe"), client.pid());
    found = FindGameRoot(m.programDir.program);
    EXPECT_EQ(found.source, GameRootSource::Launcher);  // Client.exe wins
    EXPECT_EQ(found.folder, "d:\\games\\lol");
  }
  {
    FakeLauncher client("C:\\Client.exe");  // no "\TCLS": the cut is empty, and still the result
    const GameRootFound found = FindGameRoot(m.programDir.program);
    EXPECT_EQ(found.source, GameRootSource::Launcher);
    EXPECT_EQ(found.folder, "");
  }
  {
    // D: is linked, but D:\Elsewhere does not exist, so this launcher is passed over as Missing
    // under its real process ID.
    FakeLauncher client("D:\\Elsewhere\\TCLS\\Client.exe");  // a folder that is not there
    const GameRootFound found = FindGameRoot(m.programDir.program);
    EXPECT_EQ(found.source, GameRootSource::None);
    ASSERT_EQ(found.passedOver.size(), 1u);
    EXPECT_EQ(found.passedOver[0].processId, client.pid());
    EXPECT_EQ(found.passedOver[0].why, PassedOverWhy::Missing);
  }
}

// talvane-cli game-root against the launchers running: the folder found (as its Linux path) and by
// what, or that none was found (exit 1), also when a launcher runs from a path that names no game
// folder, or when the folder found is not there.
TEST(FindGameRoot, GameRootCommand) {
  Machine m;
  // The game sits under the default prefix's drive_c with a TCLS folder, and c: is linked so that
  // C:\英雄联盟 resolves to it.
  const fs::path game = m.home.host / ".wine" / "drive_c" / "英雄联盟";
  fs::create_directories(game / "TCLS");
  fs::create_directory_symlink("../drive_c", m.home.host / ".wine" / "dosdevices" / "c:");
  // The command prints the Linux path through the dosdevices c: link, not through drive_c.
  const std::string shown = (m.home.host / ".wine" / "dosdevices" / "c:" / "英雄联盟").string();
  struct Case {
    const char* what;
    std::string launcher;  // argv[0] of a running Client.exe; empty for none
    int exitCode;
    std::string out;
  } cases[] = {
      {"nothing", "", 1, "no game folder found\n"},
      {"a launcher outside TCLS", "C:\\Client.exe", 1,
       "no game folder found (Client.exe runs, but its path names no game folder)\n"},
      {"started by its Windows path", "C:\\英雄联盟\\TCLS\\Client.exe", 0, shown + "\nfound by: Client.exe\n"},
      {"started by its Linux path", (game / "TCLS" / "Client.exe").string(), 0, shown + "\nfound by: Client.exe\n"},
  };
  // Each case's launcher lives only for its own run. The optional leaves the "nothing" case with
  // none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<FakeLauncher> launcher;
    if (!c.launcher.empty()) launcher.emplace(c.launcher);
    // The command runs as a child process and inherits the sandbox's HOME and WINEPREFIX set by
    // Machine.
    const testing::ProgramResult run = testing::RunProgram({TALVANE_CLI, "game-root"});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
  }
  // Another program folder's saved setting, named as the other commands name it: a folder that is
  // not there is no game folder, and one that is there is shown.
  ASSERT_TRUE(WriteIniValue(m.programDir.program + "\\lj.ini", "lujin", "lujin", "C:\\saved"));
  const std::string saved = (m.home.host / ".wine" / "dosdevices" / "c:" / "saved").string();
  // The missing folder is reported on the error stream, with nothing on standard output and exit
  // code 1.
  const testing::ProgramResult missing =
      testing::RunProgramWithErrors({TALVANE_CLI, "game-root", "--program-dir", m.programDir.host.string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("the game folder " + saved + " (found by: lj.ini) does not exist"), std::string::npos)
      << missing.err;
  fs::create_directories(m.home.host / ".wine" / "drive_c" / "saved");
  const testing::ProgramResult there =
      testing::RunProgram({TALVANE_CLI, "game-root", "--program-dir", m.programDir.host.string()});
  EXPECT_EQ(there.exitCode, 0);
  EXPECT_EQ(there.out, saved + "\nfound by: lj.ini\n");
  // A misspelt option gives exit code 2, apart from the 1 for nothing found.
  EXPECT_EQ(testing::RunProgram({TALVANE_CLI, "game-root", "--program-dri", "x"}).exitCode, 2);
}

// Each fake stat is "pid (comm) S parent …". cmdline and environ are NUL-separated. The
// non-numeric folder self must be skipped, so only three processes are listed.
TEST(Processes, ReadsAProcLikeFolder) {
  TempFolder proc, prefix;
  // The program's own prefix is set to a folder that does not exist, so process 42's WINEPREFIX
  // names another prefix.
  ScopedEnv own("WINEPREFIX", "/nonexistent/own-prefix");
  auto process = [&](int pid, int parent, const std::string& cmdline, const std::string& comm,
                     const std::string& environ) {
    const fs::path dir = proc.host / std::to_string(pid);
    fs::create_directories(dir);
    std::ofstream(dir / "stat") << pid << " (" << comm << ") S " << parent << " 1 1 0";
    std::ofstream(dir / "cmdline", std::ios::binary) << cmdline;
    std::ofstream(dir / "comm") << comm << "\n";
    std::ofstream(dir / "environ", std::ios::binary) << environ;
  };
  fs::create_directories(prefix.host / "drive_c");
  fs::create_directories(prefix.host / "dosdevices");
  fs::create_directory_symlink("../drive_c", prefix.host / "dosdevices" / "c:");
  // The explicit lengths, 27 and 15, keep the embedded NUL separators inside the strings.
  process(42, 1, std::string("C:\\LOL\\TCLS\\Client.exe\0--x\0", 27), "Client.exe",
          std::string("A=1\0WINEPREFIX=", 15) + prefix.host.string() + std::string("\0", 1));
  process(7, 0, "", "kworker/0:1", "");
  process(100, 42, std::string("/usr/bin/bash\0", 14), "bash", "");
  fs::create_directories(proc.host / "self");

  const auto list = ListProcessesIn(proc.host, true);
  ASSERT_EQ(list.size(), 3u);
  // The listing comes back in process-ID order: 7, 42, then 100.
  EXPECT_EQ(list[0].processId, 7);
  EXPECT_EQ(list[0].exeName, "kworker/0:1");  // no argv[0]: the kernel's name
  EXPECT_EQ(list[1].processId, 42);
  EXPECT_EQ(list[1].exeName, "Client.exe");
  // C: is resolved through process 42's own prefix to that prefix's drive_c, and shown with
  // backslashes.
  std::string expected = (prefix.host / "drive_c").string() + "/LOL/TCLS/Client.exe";
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(list[1].imagePath, expected);  // another prefix: the Linux folder it names, with '\'
  EXPECT_EQ(list[2].exeName, "bash");
  EXPECT_EQ(list[2].parentId, 42);
  // A whole name matches without letter case, a partial name matches nothing, and no match gives
  // 0.
  EXPECT_EQ(ProcessIdByNameIn(list, "CLIENT.EXE"), 42);
  EXPECT_EQ(ProcessIdByNameIn(list, "Client"), 0);
  // The launcher path is cut at \TCLS, leaving the folder above it.
  EXPECT_EQ(GameRootFromLauncherPath(list[1].imagePath, "\\TCLS"),
            expected.substr(0, expected.size() - std::string("\\TCLS\\Client.exe").size()));
}

// Each process names the user it runs as: the real user ID of its status file.
TEST(Processes, EachNamesItsOwner) {
  // The owner is the first (real) user ID on a line that begins with "Uid:". A missing status file
  // or a missing Uid line leaves the owner empty.
  TempFolder proc;
  struct Case {
    const char* what;
    std::string status;  // empty: no status file
    std::string owner;
  } cases[] = {
      {"a plain process", "Name:\tbash\nUmask:\t0022\nState:\tS\nUid:\t1000\t1000\t1000\t1000\nGid:\t1000\n", "1000"},
      {"set-user-ID: the real user counts", "Name:\tsu\nUid:\t1001\t0\t0\t0\nGid:\t0\n", "1001"},
      {"root", "Name:\tinit\nUid:\t0\t0\t0\t0\n", "0"},
      {"a name that holds the word", "Name:\tUid:\t7\nUid:\t1002\t1002\t1002\t1002\n", "1002"},
      {"gone before its status was read", "", ""},
      {"no Uid line", "Name:\tx\nGid:\t5\n", ""},
  };
  // The processes get IDs 11 to 16 in the cases' order. The check below relies on the listing's
  // process-ID order to pair list[i] with cases[i].
  int pid = 10;
  for (const Case& c : cases) {
    const fs::path dir = proc.host / std::to_string(++pid);
    fs::create_directories(dir);
    std::ofstream(dir / "stat") << pid << " (x) S 1 1 1 0";
    std::ofstream(dir / "cmdline", std::ios::binary) << std::string("x\0", 2);
    if (!c.status.empty()) std::ofstream(dir / "status") << c.status;
  }
  const auto list = ListProcessesIn(proc.host, false);
  ASSERT_EQ(list.size(), std::size(cases));
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(list[i].owner, cases[i].owner);
  }

  // The real listing: this process is the current user's.
  EXPECT_EQ(CurrentUser(), std::to_string(getuid()));
  bool seen = false;
  for (const ProcessRecord& p : ListProcesses()) {
    if (p.processId != getpid()) continue;
    seen = true;
    EXPECT_EQ(p.owner, CurrentUser());
    EXPECT_TRUE(OwnedBy(p, CurrentUser()));
    EXPECT_FALSE(OwnedBy(p, CurrentUser() + "0"));
    EXPECT_FALSE(OwnedBy(p, ""));
  }
  EXPECT_TRUE(seen);
}

// A launcher that Wine started by its Linux path ("wine /…/TCLS/Client.exe") shows that path as
// argv[0], and the executable link names the wine loader, not the launcher.
TEST(Processes, LauncherStartedByItsLinuxPath) {
  // own is the program's prefix through WINEPREFIX, while other is named only in a process's
  // environ. The game folder's name holds a space and Chinese characters.
  TempFolder proc, own, other, elsewhere;
  ScopedEnv ownEnv("WINEPREFIX", own.host.string());
  const std::string game = "英雄 联盟";
  auto prefixAt = [](const fs::path& prefix) {
    fs::create_directories(prefix / "drive_c");
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    fs::create_directory_symlink("/", prefix / "dosdevices" / "z:");
  };
  prefixAt(own.host);
  prefixAt(other.host);
  fs::create_directories(own.host / "drive_c" / game / "TCLS");
  fs::create_directories(other.host / "drive_c" / game / "TCLS");
  fs::create_directories(elsewhere.host / "games" / "LOL" / "TCLS");
  fs::create_directories(elsewhere.host / "loose" / "TCLS");
  // d: in the program's prefix points at elsewhere/games, and shortcut is a link from outside into
  // the prefix's drive_c.
  fs::create_directory_symlink(elsewhere.host / "games", own.host / "dosdevices" / "d:");
  fs::create_directory_symlink(own.host / "drive_c" / game, elsewhere.host / "shortcut");
  auto backslashed = [](std::string s) {
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
  };

  // A Linux argv[0] under the program's prefix, or reached through a drive link or a symlink into
  // it, becomes that drive's Windows path. A relative argv[0] is resolved against the cwd link. A
  // path reachable only through z:, or lying in another prefix, stays a Linux path with
  // backslashes.
  struct Case {
    const char* what;
    std::string argv0, cwd, environ, expected;
  } cases[] = {
      {"below drive_c", (own.host / "drive_c" / game / "TCLS/Client.exe").string(), "", "",
       "C:\\" + game + "\\TCLS\\Client.exe"},
      {"through another drive's folder", (elsewhere.host / "games/LOL/TCLS/Client.exe").string(), "", "",
       "D:\\LOL\\TCLS\\Client.exe"},
      {"through a link into drive_c", (elsewhere.host / "shortcut/TCLS/Client.exe").string(), "", "",
       "C:\\" + game + "\\TCLS\\Client.exe"},
      {"relative to its working folder", "TCLS/client.EXE", (own.host / "drive_c" / game).string(), "",
       "C:\\" + game + "\\TCLS\\client.EXE"},
      {"only Z: holds it: the Linux folder", (elsewhere.host / "loose/TCLS/Client.exe").string(), "", "",
       backslashed((elsewhere.host / "loose/TCLS/Client.exe").string())},
      {"in another prefix: the Linux folder there", (other.host / "drive_c" / game / "TCLS/Client.exe").string(), "",
       "WINEPREFIX=" + other.host.string(), backslashed((other.host / "drive_c" / game / "TCLS/Client.exe").string())},
  };
  int pid = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = proc.host / std::to_string(++pid);
    fs::create_directories(dir);
    std::ofstream(dir / "stat") << pid << " (Client.exe) S 1 1 1 0";
    std::ofstream(dir / "cmdline", std::ios::binary) << c.argv0 << std::string("\0", 1);
    std::ofstream(dir / "environ", std::ios::binary) << c.environ << std::string("\0", 1);
    // The exe link names the wine loader, which need not exist, so the image path must come from
    // argv[0].
    fs::create_symlink("/usr/lib/wine/wine64", dir / "exe");
    if (!c.cwd.empty()) fs::create_directory_symlink(c.cwd, dir / "cwd");
    const std::string image = ProcessImagePathIn(proc.host, pid);
    // The image path comes back in GBK, so the expected UTF-8 path is converted before comparing.
    EXPECT_EQ(image, Utf8ToGbk(c.expected));
    EXPECT_FALSE(GameRootFromLauncherPath(image, "\\TCLS").empty());
  }

  // A native program keeps its executable link.
  const fs::path dir = proc.host / "300";
  fs::create_directories(dir);
  std::ofstream(dir / "cmdline", std::ios::binary) << std::string("/usr/bin/bash\0", 14);
  fs::create_symlink("/usr/bin/bash", dir / "exe");
  EXPECT_EQ(ProcessImagePathIn(proc.host, 300), "/usr/bin/bash");
}

}  // namespace
}  // namespace talvane
