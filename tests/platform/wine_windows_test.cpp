#include "platform/testing/wine_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <thread>

#include "platform/testing/processes.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

TEST(WineWindows, ParsesTheHelpersAnswer) {
  struct Case {
    const char* what;
    std::string text;
    bool whole;
    std::vector<WineWindow> windows;
  } cases[] = {
      {"two windows, escapes and CRLF",
       "131140\t32\t36\t1\tRiotWindowClass\tLeague of Legends (TM) Client\tC:\\\\Game\\\\League of Legends.exe\r\n"
       "65616\t32\t36\t0\tIME\ta\\ttab\\nand \\\\ more\t\r\n"
       "end\r\n",
       true,
       {{131140, 32, 36, true, "RiotWindowClass", "League of Legends (TM) Client", "C:\\Game\\League of Legends.exe"},
        {65616, 32, 36, false, "IME", "a\ttab\nand \\ more", ""}}},
      {"no windows", "end\n", true, {}},
      {"cut before its end", "131140\t32\t36\t1\tA\tB\tC:\\\\x.exe\n", false, {}},
      {"nothing at all", "", false, {}},
      {"a field missing", "1\t2\t3\t1\tA\tB\nend\n", false, {}},
      {"a number that is none", "1\t2\tx\t1\tA\tB\tC\nend\n", false, {}},
      {"visibility neither 0 nor 1", "1\t2\t3\t7\tA\tB\tC\nend\n", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto parsed = ParseWineWindowList(c.text);
    ASSERT_EQ(parsed.has_value(), c.whole);
    if (!parsed) continue;
    ASSERT_EQ(parsed->size(), c.windows.size());
    for (size_t i = 0; i < c.windows.size(); ++i) {
      const WineWindow &got = (*parsed)[i], &want = c.windows[i];
      EXPECT_EQ(got.handle, want.handle);
      EXPECT_EQ(got.windowsProcessId, want.windowsProcessId);
      EXPECT_EQ(got.threadId, want.threadId);
      EXPECT_EQ(got.visible, want.visible);
      EXPECT_EQ(got.className, want.className);
      EXPECT_EQ(got.title, want.title);
      EXPECT_EQ(got.imagePath, want.imagePath);
    }
  }
}

// A /proc of Wine processes as Debian's Wine and a runner's own Wine build start them.
struct WineProc {
  TempFolder proc;
  void Process(int pid, const std::string& exe, const std::string& argv0, const std::string& environ) {
    const fs::path dir = proc.host / std::to_string(pid);
    fs::create_directories(dir);
    fs::create_symlink(exe, dir / "exe");
    std::ofstream(dir / "cmdline", std::ios::binary) << argv0 << std::string("\0", 1);
    std::ofstream(dir / "environ", std::ios::binary) << environ;
  }
};

std::string Env(std::initializer_list<std::string> entries) {
  std::string out;
  for (const std::string& e : entries) out += e + std::string("\0", 1);
  return out;
}

TEST(WineWindows, FindsTheWineProcessesAndTheirPrefixes) {
  WineProc p;
  TempFolder game, home;
  // The game as its launcher starts it: Wine hands it the server socket and more for that start alone.
  p.Process(40, "/usr/lib/wine/wine64", "C:\\Game\\League of Legends.exe",
            Env({"HOME=/nowhere", "WINEPREFIX=" + game.host.string(), "WINEFSYNC=1", "DISPLAY=:5", "WINELOADERNOEXEC=1",
                 "WINEPRELOADRESERVE=140000000-14003e000", "WINESERVERSOCKET=21"}));
  p.Process(41, "/opt/runner/bin/wine64-preloader", "C:\\windows\\system32\\explorer.exe",
            Env({"HOME=" + home.host.string()}));
  p.Process(42, "/usr/bin/wineserver", "/usr/bin/wineserver", Env({"WINEPREFIX=" + game.host.string()}));
  p.Process(43, "/usr/bin/bash", "bash", Env({"WINEPREFIX=" + game.host.string()}));

  const std::vector<WineProcess> found = WineProcessesIn(p.proc.host);
  ASSERT_EQ(found.size(), 2u);  // neither wineserver nor a native program
  EXPECT_EQ(found[0].processId, 40);
  EXPECT_EQ(found[0].exeName, "League of Legends.exe");
  EXPECT_EQ(found[0].source.loader, "/usr/lib/wine/wine64");
  EXPECT_EQ(found[0].source.prefix, game.host);
  EXPECT_EQ(found[0].source.environment, (std::vector<std::string>{"WINEPREFIX=" + game.host.string(), "WINEFSYNC=1"}));
  EXPECT_EQ(found[1].processId, 41);
  EXPECT_EQ(found[1].source.loader, "/opt/runner/bin/wine64");  // the preloader's loader
  EXPECT_EQ(found[1].source.prefix, home.host / ".wine");       // no WINEPREFIX: the process's own home
}

// A process can end while its files are read: they then fail to read (the kernel answers "no such
// process"). Here the files are folders, which fail to read the same way. The listings go on
// without what could not be read, and the other processes are found as ever.
TEST(WineWindows, AProcessWhoseFilesFailToReadEndsNoListing) {
  WineProc p;
  p.Process(40, "/usr/lib/wine/wine64", "C:\\Game\\League of Legends.exe", Env({"WINEPREFIX=/games/lol"}));
  std::ofstream(p.proc.host / "40" / "stat") << "40 (wine64) S 1 1 1 0";
  const fs::path ended = p.proc.host / "41";
  fs::create_directories(ended);
  fs::create_symlink("/usr/lib/wine/wine64", ended / "exe");
  for (const char* file : {"cmdline", "environ", "stat", "comm"}) fs::create_directory(ended / file);

  std::vector<WineProcess> wine;
  ASSERT_NO_THROW(wine = WineProcessesIn(p.proc.host));
  ASSERT_FALSE(wine.empty());
  EXPECT_EQ(wine[0].processId, 40);
  EXPECT_EQ(wine[0].exeName, "League of Legends.exe");
  std::vector<ProcessRecord> all;
  ASSERT_NO_THROW(all = ListProcessesIn(p.proc.host, false));
  const auto game = std::find_if(all.begin(), all.end(), [](const ProcessRecord& r) { return r.processId == 40; });
  ASSERT_NE(game, all.end());
  EXPECT_EQ(game->exeName, "League of Legends.exe");
}

// A 64-bit program under Debian's Wine, however it was started: its command line padded with zero
// bytes, its kernel name cut to 15 bytes. The process list names it by the whole file name.
TEST(WineWindows, TheProcessListNamesAWineProgramByItsFileName) {
  WineProc p;
  const std::string padding(22, '\0');
  const std::string argv0s[] = {"C:\\Game\\League of Legends.exe", "/home/a/Games/League of Legends.exe",
                                "League of Legends.exe"};
  int pid = 50;
  for (const std::string& argv0 : argv0s) {
    p.Process(pid, "/usr/lib/wine/wine64", argv0 + std::string("\0RiotWindowClass", 16) + padding, "");
    std::ofstream(p.proc.host / std::to_string(pid) / "stat") << pid << " (League of Legen) S 1 1 1 0";
    std::ofstream(p.proc.host / std::to_string(pid) / "comm") << "League of Legen\n";
    ++pid;
  }
  const std::vector<ProcessRecord> listed = ListProcessesIn(p.proc.host, false);
  ASSERT_EQ(listed.size(), 3u);
  for (const ProcessRecord& r : listed) EXPECT_EQ(r.exeName, "League of Legends.exe") << r.processId;
}

TEST(WineWindows, RecordsTakeTheLinuxProcessOfTheirImage) {
  const WineSource game{"/usr/lib/wine/wine64", "/games/lol", {}};
  const WineSource other{"/usr/lib/wine/wine64", "/games/other", {}};
  const std::vector<WineProcess> processes = {
      {7, "explorer.exe", game},
      {9, "League of Legends.exe", other},  // the same name in another prefix
      {11, "LEAGUE OF LEGENDS.EXE", game},
      {12, "League of Legends.exe", game},
  };
  const std::string longTitle(300, 'x');
  const std::vector<WineWindow> windows = {
      {100, 32, 36, true, "RiotWindowClass", "League of Legends (TM) Client", "C:\\Game\\League of Legends.exe"},
      {101, 32, 36, false, "IME", "Default IME", "C:\\Game\\League of Legends.exe"},
      {102, 64, 68, true, "Shell_TrayWnd", "英雄联盟", "C:\\windows\\system32\\explorer.exe"},
      {103, 80, 84, true, "Unknown", longTitle, "C:\\gone.exe"},
  };
  const std::vector<WindowRecord> records = WindowRecordsOfWine(windows, game, processes);
  ASSERT_EQ(records.size(), 3u);  // the invisible one is not listed
  EXPECT_EQ(records[0].handle, 100);
  EXPECT_EQ(records[0].processId, 11);  // the first of this prefix, the name without case
  EXPECT_EQ(records[0].threadId, 36);
  EXPECT_EQ(records[0].className, "RiotWindowClass");
  EXPECT_EQ(records[0].title, "League of Legends (TM) Client");
  EXPECT_EQ(records[1].processId, 7);
  EXPECT_EQ(records[1].title, Utf8ToGbk("英雄联盟"));
  EXPECT_EQ(records[2].processId, 0);  // no Linux process of that name
  EXPECT_EQ(records[2].title.size(), 255u);
}

TEST(WineWindows, AskingWithoutAWineGivesNoAnswer) {
  TempFolder folder;
  const WineSource missing{folder.host / "no-such-wine", folder.host, {}};
  EXPECT_FALSE(AskWineWindows(missing, folder.host / "talvane-windows.exe", std::chrono::seconds(2)).has_value());
  // A loader that ends before it says "end" gives no answer either.
  const WineSource failing{"/bin/false", folder.host, {}};
  EXPECT_FALSE(AskWineWindows(failing, folder.host / "x.exe", std::chrono::seconds(2)).has_value());
}

// A stand-in for a Wine loader: it answers as the helper does, naming in the answer the prefix and a
// Wine variable it was given, and leaves a program behind that holds its output open, as the
// desktop's explorer.exe does when the helper's Wine starts it.
TEST(WineWindows, AnswersAtTheEndLineWithTheGamesWineVariables) {
  TempFolder folder;
  const fs::path loader = folder.host / "wine64";
  std::ofstream(loader) << "#!/bin/sh\n"
                           "sleep 5 &\n"
                           "printf '7\\t1\\t2\\t1\\t%s\\t%s\\t%s\\nend\\n' \"$WINEPREFIX\" \"$WINEFSYNC\" \"$1\"\n";
  fs::permissions(loader, fs::perms::owner_all);
  ScopedEnv ours("WINEFSYNC", "0");
  const WineSource source{loader, folder.host / "prefix", {"WINEFSYNC=1"}};
  const auto answer = AskWineWindows(source, "/opt/talvane-windows.exe", std::chrono::seconds(3));
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->size(), 1u);
  EXPECT_EQ((*answer)[0].className, (folder.host / "prefix").string());
  EXPECT_EQ((*answer)[0].title, "1");  // the game's variable, not ours
  EXPECT_EQ((*answer)[0].imagePath, "/opt/talvane-windows.exe");
}

// A stop ends an ask at once and the helper's Wine with it. The stand-in loader answers only after a
// long sleep, well within the ask's limit: an ask that missed its stop would get that answer.
TEST(WineWindows, AStopEndsTheAsk) {
  TempFolder folder;
  const fs::path loader = folder.host / "wine64", started = folder.host / "started";
  std::ofstream(loader) << "#!/bin/sh\n: >'" << started.string() << "'\nsleep 20\nprintf 'end\\n'\n";
  fs::permissions(loader, fs::perms::owner_all);
  const WineSource source{loader, folder.host / "prefix", {}};
  std::stop_source stop;
  std::jthread stopper([&] {
    for (int tries = 0; tries < 3000 && !fs::exists(started); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop.request_stop();
  });
  const int runs = WindowHelperRuns();
  EXPECT_FALSE(AskWineWindows(source, "/opt/talvane-windows.exe", std::chrono::seconds(60), stop.get_token()));
  EXPECT_TRUE(fs::exists(started));
  EXPECT_EQ(WindowHelperRuns() - runs, 1);
  // Once stopped, the helper does not start at all.
  EXPECT_FALSE(AskWineWindows(source, "/opt/talvane-windows.exe", std::chrono::seconds(60), stop.get_token()));
  EXPECT_EQ(WindowHelperRuns() - runs, 1);
}

}  // namespace
}  // namespace talvane
