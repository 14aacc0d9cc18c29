#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "tests/support/temp_folder.h"

// The profile files' writers beside another process of ours, started as this system does (fork).

namespace talvane {
namespace {

// A writer that another process keeps waiting past the patience gives up, saying so.
TEST(Ini, AWriteThatAnotherProcessKeepsWaitingGivesUp) {
  TempFolder root;
  const std::string file = root.File("pz.ini");
  ASSERT_TRUE(WriteFileWhole(file, "[s]\r\nAhri=2\r\n"));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const FileLock held(FileLock::FolderOf{file}, std::chrono::seconds(5));
    char c = held.held();
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  ASSERT_TRUE(held);
  setenv("TALVANE_LOCK_WAIT", "0.3", 1);
  const auto start = std::chrono::steady_clock::now();
  const Status written = WriteIniValue(file, "s", "Ahri", "5");
  const auto waited = std::chrono::steady_clock::now() - start;
  unsetenv("TALVANE_LOCK_WAIT");
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_FALSE(written);
  EXPECT_NE(written.reason().find("is busy (held by another process)"), std::string::npos) << written.reason();
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_EQ(ReadIniValue(file, "s", "Ahri"), "2");
}

// Writers of one file in two processes, two threads each, every writer on keys of its own: a write
// reads the file, changes one value and replaces the file, and no writer's last value may be lost to
// another's replacement.
TEST(Ini, WritersAtOnceLoseNoValue) {
  TempFolder root;
  const std::string file = root.program + "\\pz.ini";
  constexpr int kTurns = 60;
  const auto writer = [&](const std::string& name) {
    bool ok = true;
    for (int i = 1; i <= kTurns; ++i) {
      ok = WriteIniValue(file, "s", name + "a", std::to_string(i)) && ok;
      ok = WriteIniValue(file, "s", name + "b", std::to_string(i)) && ok;
    }
    return ok;
  };
  const auto threads = [&](int process) {
    bool ok[2] = {false, false};
    std::thread other([&] { ok[1] = writer("p" + std::to_string(process) + "t1"); });
    ok[0] = writer("p" + std::to_string(process) + "t0");
    other.join();
    return ok[0] && ok[1];
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(threads(1) ? 0 : 1);
  EXPECT_TRUE(threads(0));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  for (const std::string process : {"p0", "p1"}) {
    for (const std::string thread : {"t0", "t1"}) {
      for (const std::string key : {"a", "b"}) {
        EXPECT_EQ(ReadIniValue(file, "s", process + thread + key), std::to_string(kTurns)) << process + thread + key;
      }
    }
  }
  // Nothing but the file is left beside it.
  EXPECT_EQ(FolderEntries(root.host), std::vector<std::string>{"pz.ini"});
}

}  // namespace
}  // namespace talvane
