// The game watcher and the registry against real Wine. Run by tests/e2e/wine_run.sh, which makes
// the prefix ($WINEPREFIX, with wineboot), the X server ($DISPLAY) and names the window helper
// ($TALVANE_WINDOW_HELPER) and the Win32 test window ($TALVANE_TEST_WINDOW).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>
#include <thread>

#include "game/game_watcher.h"
#include "game/mount_list.h"
#include "platform/registry.h"
#include "platform/testing/wine_windows.h"
#include "tests/support/temp_folder.h"
#include "text/gbk_literal.h"

extern char** environ;

namespace talvane {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path Prefix() { return std::getenv("WINEPREFIX"); }

// Runs a program to its end (no shell); its exit code.
int RunToEnd(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends every program of the prefix and waits until its server is gone, so that the registry is on
// disk and the next case starts alone.
void EndPrefix() {
  RunToEnd({"wineserver", "-k"});
  RunToEnd({"wineserver", "-w"});
}

// A Wine program started with `wine ARGS…`, which prints "ready" once its window exists. On a
// loaded machine Wine has at times ended the program before its window existed; a program that
// ended so is told, with Wine's errors, on the error output and started once more.
class WineProgram {
 public:
  explicit WineProgram(const std::vector<std::string>& args) {
    if (Start(args) || pid_ > 0) return;
    std::cerr << "the Wine program ended before its window: " << why_ << "; starting it once more\n";
    EndPrefix();
    const std::string first = why_;
    if (!Start(args)) why_ += " (the first start: " + first + ")";
  }
  ~WineProgram() {
    EndPrefix();
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool ready() const { return ready_; }
  // How the wait for "ready" ended, when it failed.
  const std::string& why() const { return why_; }

 private:
  // Starts the program and waits for its "ready"; whether it came. A program that ended before it
  // leaves pid_ at -1.
  bool Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"wine"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
      why_ = "no pipe";
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Wine's own error messages go to a file of their own, told when the program fails to start.
    const std::string errors = errors_.host / "wine-errors.txt";
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
      if (std::string_view(*e).starts_with("WINEDEBUG=")) continue;
      environment.emplace_back(*e);
    }
    environment.emplace_back("WINEDEBUG=-all,err+all");
    std::vector<char*> rawEnvironment;
    for (std::string& e : environment) rawEnvironment.push_back(e.data());
    rawEnvironment.push_back(nullptr);
    posix_spawnp(&pid_, "wine", &actions, nullptr, raw.data(), rawEnvironment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    bool ended = false;
    while (said.find("ready") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) {
        ended = true;
        break;
      }
      said.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    ready_ = said.find("ready") != std::string::npos;
    if (!ready_) {
      why_ = ended ? "the program closed its output" : "no \"ready\" within 60 s";
      int status = 0;
      pid_t gone = 0;
      for (int tries = 0; ended && pid_ > 0 && gone == 0 && tries < 50; ++tries) {
        gone = waitpid(pid_, &status, WNOHANG);
        if (gone == 0) std::this_thread::sleep_for(100ms);
      }
      if (gone == pid_) {
        why_ += WIFEXITED(status) ? ", exit status " + std::to_string(WEXITSTATUS(status))
                                  : ", signal " + std::to_string(WTERMSIG(status));
        pid_ = -1;
      }
      why_ += "; it printed: \"" + said + "\"";
      std::ifstream in(errors, std::ios::binary);
      std::string wine(std::istreambuf_iterator<char>(in), {});
      if (wine.size() > 4000) wine = "…" + wine.substr(wine.size() - 4000);
      why_ += "; Wine's errors: \"" + wine + "\"";
    }
    return ready_;
  }

  TempFolder errors_;
  pid_t pid_ = -1;
  bool ready_ = false;
  std::string why_;
};

// The test window copied into the prefix under a name of the game's.
std::string PlaceTestWindow(const std::string& exeName) {
  const fs::path folder = Prefix() / "drive_c" / "Game";
  fs::create_directories(folder);
  fs::copy_file(std::getenv("TALVANE_TEST_WINDOW"), folder / exeName, fs::copy_options::overwrite_existing);
  return "C:\\Game\\" + exeName;
}

constexpr const char* kExe = "League of Legends.exe";
constexpr const char* kClass = "RiotWindowClass";
constexpr const char* kTitle = "League of Legends (TM) Client";

// Before any helper is named (the tests run in order): the windows of Wine's programs as X shows
// them, those inside a virtual desktop included, with the executable's name as their class.
TEST(GameUnderWine, WithoutTheHelperXShowsTheVirtualDesktopsWindows) {
  const std::string helper = std::getenv("TALVANE_WINDOW_HELPER");
  unsetenv("TALVANE_WINDOW_HELPER");
  {
    WineProgram program({"explorer", "/desktop=Match,800x600", PlaceTestWindow(kExe), kClass, kTitle});
    ASSERT_TRUE(program.ready()) << program.why();
    bool listed = false;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!listed && std::chrono::steady_clock::now() < deadline) {
      for (const WindowRecord& w : ListVisibleWindows()) {
        listed = listed || (w.title == kTitle && w.className == "league of legends.exe");
      }
      if (!listed) std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(FindMatchClient(), -1);  // X has no Win32 class
  }
  setenv("TALVANE_WINDOW_HELPER", helper.c_str(), 1);
}

// Each search asks Wine at that moment, right after the window came, and only where a process of the
// match client's name runs: a prefix that runs other programs alone is not asked at all.
TEST(GameUnderWine, TheMatchClientAndWindowsThatAreNot) {
  struct Case {
    const char* what;
    std::string exe, className, title;
    bool desktop, hidden, found;
  } cases[] = {
      {"the match client", kExe, kClass, kTitle, false, false, true},
      {"the match client in a virtual desktop", kExe, kClass, kTitle, true, false, true},
      {"its title with more around it", kExe, kClass, std::string("[") + kTitle + " 1.0]", false, false, true},
      {"another class", kExe, "OtherWindowClass", kTitle, false, false, false},
      {"another title", kExe, kClass, "League of Legends (TM) Launcher", false, false, false},
      {"the title in other letter case", kExe, kClass, "league of legends (tm) client", false, false, false},
      {"another executable", "Other.exe", kClass, kTitle, false, false, false},
      {"another executable in a virtual desktop", "Other.exe", kClass, kTitle, true, false, false},
      {"hidden", kExe, kClass, kTitle, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args;
    if (c.desktop) args = {"explorer", "/desktop=Match,800x600"};
    args.insert(args.end(), {PlaceTestWindow(c.exe), c.className, c.title});
    if (c.hidden) args.push_back("hidden");
    WineProgram program(args);
    ASSERT_TRUE(program.ready()) << program.why();
    const int helperRuns = WindowHelperRuns();
    EXPECT_EQ(FindMatchClient() != -1, c.found);
    // One prefix runs a process of the match client's name, or none does.
    EXPECT_EQ(WindowHelperRuns() - helperRuns, c.exe == kExe ? 1 : 0);
  }
}

TEST(GameUnderWine, FiveSightingsWithdrawTheLinesAndEndTheWatch) {
  for (const bool desktop : {false, true}) {
    SCOPED_TRACE(desktop ? "in a virtual desktop" : "plainly");
    TempFolder game;
    fs::create_directories(game.host / "Game");
    fs::create_directories(game.host / "Cross");
    std::ofstream(game.host / "Game" / "ClientZips.txt", std::ios::binary) << "Game\\a.zip\r\nLogz\\he1.zip\r\n";
    std::vector<std::string> args;
    if (desktop) args = {"explorer", "/desktop=Match,800x600"};
    args.insert(args.end(), {PlaceTestWindow(kExe), kClass, kTitle});
    WineProgram program(args);
    ASSERT_TRUE(program.ready()) << program.why();
    // From the first tick after the window came, each tick counts the answer to its own question.
    int seen = 0, ended = 0;
    for (int tick = 1; tick <= 5; ++tick) {
      const GameWatcherTickResult r = GameWatcherTick(seen, game.program, "1", [&] { ++ended; });
      EXPECT_TRUE(r.matchClientSeen) << "tick " << tick;
      EXPECT_EQ(r.endedProgram, tick == 5) << "tick " << tick;
    }
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(ended, 1);
    auto read = [](const fs::path& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(game.host / "Game" / "ClientZips.txt"), "Game\\a.zip\r\n");
    EXPECT_EQ(read(game.host / "Cross" / "Teni.txt"), "Logz\\he1.zip\r\n");
  }
}

// Values that Wine's own reg.exe writes, read back from the prefix's system.reg.
TEST(GameUnderWine, RegistryValuesWrittenByWine) {
  struct Case {
    const char* what;
    std::string name, type, data;
    bool wow;  // the 32-bit view
  } cases[] = {
      {"spaces and Chinese, 32-bit view", "Path32", "REG_SZ", "D:\\英雄 联盟", true},
      {"an expandable string", "Expand", "REG_EXPAND_SZ", "%ProgramFiles%\\英雄联盟", false},
      {"a character past U+FFFF", "Wide", "REG_SZ", "游戏\U0002000B1", true},
      {"quotes and backslashes", "Quoted", "REG_SZ", "say \"hi\" C:\\x\\\\y", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> add = {"wine", "reg",  "add", "HKLM\\Software\\Tencent\\LOL", "/v", c.name, "/t", c.type,
                                    "/d",   c.data, "/f"};
    add.push_back(c.wow ? "/reg:32" : "/reg:64");
    // On a loaded machine Wine has at times failed to start its reg.exe ("ShellExecuteEx failed:
    // Internal error"), as it has ended programs before their windows: a failed add is told and
    // tried once more.
    if (RunToEnd(add) != 0) {
      std::cerr << "wine reg add failed for " << c.what << "; trying once more\n";
      ASSERT_EQ(RunToEnd(add), 0) << c.what;
    }
  }
  EndPrefix();
  std::ifstream in(Prefix() / "system.reg", std::ios::binary);
  const std::string reg(std::istreambuf_iterator<char>(in), {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string key = c.wow ? "Software\\Wow6432Node\\Tencent\\LOL" : "Software\\Tencent\\LOL";
    EXPECT_EQ(RegistryFileValue(reg, key, c.name), c.data);
  }

  // Both views hold InstallPath: the 32-bit one is the result.
  ASSERT_EQ(RunToEnd({"wine", "reg", "add", "HKLM\\Software\\Tencent\\LOL", "/v", "InstallPath", "/d", "C:\\sixty-four",
                      "/f", "/reg:64"}),
            0);
  ASSERT_EQ(RunToEnd({"wine", "reg", "add", "HKLM\\Software\\Tencent\\LOL", "/v", "InstallPath", "/d", "D:\\英雄联盟",
                      "/f", "/reg:32"}),
            0);
  EndPrefix();
  const auto installed = ReadMachineRegistryText("SOFTWARE\\Tencent\\LOL", "InstallPath");
  ASSERT_TRUE(installed.has_value());
  EXPECT_EQ(installed->value, GBK("D:\\英雄联盟"));
  ASSERT_EQ(RunToEnd({"wine", "reg", "delete", "HKLM\\Software\\Tencent\\LOL", "/f", "/reg:32"}), 0);
  ASSERT_EQ(RunToEnd({"wine", "reg", "delete", "HKLM\\Software\\Tencent\\LOL", "/f", "/reg:64"}), 0);
  EndPrefix();
}

}  // namespace
}  // namespace talvane

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (const char* needed : {"WINEPREFIX", "DISPLAY", "TALVANE_WINDOW_HELPER", "TALVANE_TEST_WINDOW"}) {
    if (!std::getenv(needed)) {
      std::fprintf(stderr, "wine_game_tests: %s is not set (run by tests/e2e/wine_run.sh)\n", needed);
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
