#include "game/game_root.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/ini.h"
#include "platform/registry.h"
#include "platform/testing/processes.h"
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

TEST(Registry, ReadsWineRegistryFiles) {
  struct Case {
    std::string text, key, value, expected;
  } cases[] = {
      {kRegistry, "Software\\Wow6432Node\\Tencent\\LOL", "InstallPath", "D:\\Games\\英雄联盟"},
      {kRegistry, "SOFTWARE\\WOW6432NODE\\TENCENT\\LOL", "installpath", "D:\\Games\\英雄联盟"},
      {kRegistry, "Software\\Tencent\\LOL", "InstallPath", ""},
      {kRegistry, "Software\\Wow6432Node\\Tencent\\LOL", "Version", ""},  // not a text
      {"[A] 1\n\"v\"=str(2):\"%ProgramFiles%\\\\x\"\n", "A", "v", "%ProgramFiles%\\x"},
      {"[A] 1\r\n\"v\"=\"say \\\"hi\\\"\\ttab\"\r\n", "A", "v", "say \"hi\"\ttab"},
      {"[A] 1\n@=\"default\"\n", "A", "", "default"},
      {"[A] 1\n\"v\"=\"\\x{4e2d}1\"\n", "A", "v", "中1"},
      {"[A] 1\n\"v\"=\"\\x4e2d1\"\n", "A", "v", "中1"},  // at most four hex digits
  };
  for (const auto& c : cases) EXPECT_EQ(RegistryFileValue(c.text, c.key, c.value), c.expected) << c.key;
}

// A home with a default Wine prefix and a second prefix as Lutris makes them.
struct Machine {
  TempFolder home;
  ScopedEnv homeEnv{"HOME", home.host.string()};
  ScopedEnv prefixEnv{"WINEPREFIX", (home.host / ".wine").string()};
  TempFolder programDir;

  Machine() { fs::create_directories(home.host / ".wine" / "dosdevices"); }
  void Registry(const fs::path& prefix, const std::string& text) {
    fs::create_directories(prefix);
    std::ofstream(prefix / "system.reg") << text;
  }
};

TEST(FindGameRoot, SavedSettingThenRegistry) {
  Machine m;
  EXPECT_EQ(FindGameRoot(m.programDir.program).source, GameRootSource::None);
  m.Registry(m.home.host / ".wine", kRegistry);
  GameRootFound found = FindGameRoot(m.programDir.program);
  EXPECT_EQ(found.source, GameRootSource::Registry);
  EXPECT_EQ(found.folder, GBK("D:\\Games\\英雄联盟"));  // the program's own prefix: the path as stored

  ASSERT_TRUE(WriteIniValue(m.programDir.program + "\\lj.ini", "lujin", "lujin", "E:\\saved"));
  found = FindGameRoot(m.programDir.program);
  EXPECT_EQ(found.source, GameRootSource::SavedSetting);
  EXPECT_EQ(found.folder, "E:\\saved");  // unchecked
}

TEST(FindGameRoot, RegistryOfAnotherPrefixNamesItsFolder) {
  Machine m;
  const fs::path lutris = m.home.host / "Games" / "league-of-legends";
  m.Registry(lutris, kRegistry);
  fs::create_directories(lutris / "drive_d" / "Games");
  fs::create_directories(lutris / "dosdevices");
  fs::create_directory_symlink("../drive_d", lutris / "dosdevices" / "d:");
  const GameRootFound found = FindGameRoot(m.programDir.program);
  EXPECT_EQ(found.source, GameRootSource::Registry);
  std::string expected = (lutris / "drive_d").string();
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(found.folder, Utf8ToGbk(expected + "\\Games\\英雄联盟"));
}

// A child process whose argv[0] is a launcher's Windows path, as Wine shows it.
class FakeLauncher {
 public:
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
  {
    FakeLauncher league("D:\\Games\\英雄联盟\\LeagueClient\\LeagueClient.exe");
    GameRootFound found = FindGameRoot(m.programDir.program);
    EXPECT_EQ(found.source, GameRootSource::ClientLauncher);
    EXPECT_EQ(found.folder, GBK("D:\\Games\\英雄联盟"));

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
}

TEST(Processes, ReadsAProcLikeFolder) {
  TempFolder proc, prefix;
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
  process(42, 1, std::string("C:\\LOL\\TCLS\\Client.exe\0--x\0", 27), "Client.exe",
          std::string("A=1\0WINEPREFIX=", 15) + prefix.host.string() + std::string("\0", 1));
  process(7, 0, "", "kworker/0:1", "");
  process(100, 42, std::string("/usr/bin/bash\0", 14), "bash", "");
  fs::create_directories(proc.host / "self");

  const auto list = ListProcessesIn(proc.host, true);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].processId, 7);
  EXPECT_EQ(list[0].exeName, "kworker/0:1");  // no argv[0]: the kernel's name
  EXPECT_EQ(list[1].processId, 42);
  EXPECT_EQ(list[1].exeName, "Client.exe");
  std::string expected = (prefix.host / "drive_c").string() + "/LOL/TCLS/Client.exe";
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(list[1].imagePath, expected);  // another prefix: the Linux folder it names, with '\'
  EXPECT_EQ(list[2].exeName, "bash");
  EXPECT_EQ(list[2].parentId, 42);
  EXPECT_EQ(ProcessIdByNameIn(list, "CLIENT.EXE"), 42);
  EXPECT_EQ(ProcessIdByNameIn(list, "Client"), 0);
  EXPECT_EQ(GameRootFromLauncherPath(list[1].imagePath, "\\TCLS"),
            expected.substr(0, expected.size() - std::string("\\TCLS\\Client.exe").size()));
}

}  // namespace
}  // namespace talvane
