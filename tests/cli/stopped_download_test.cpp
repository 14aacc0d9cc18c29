// A download that talvane-cli does not finish leaves nothing behind: a termination signal stops it
// and removes its temporary file before the signal ends the process; what a killed one leaves is
// removed by the next download into that folder. Real processes, a real loopback server.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "tests/support/dead_process.h"
#include "tests/support/linux/program_start.h"
#include "tests/support/program_run.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_folder.h"

namespace talvane {
namespace {

using std::chrono::milliseconds;
using testing::ScriptedServer;
using Clock = std::chrono::steady_clock;

// A pack that comes slowly: 64 KiB, then 4 KiB every 100 ms of a megabyte and more.
void SlowPack(ScriptedServer::Answer& a) {
  if (!a.Send("HTTP/1.1 200 OK\r\nContent-Length: 50000000\r\n\r\n" + std::string(65536, 'p'))) return;
  while (a.Send(std::string(4096, 'p')) && a.Pause(milliseconds(100))) {
  }
}

class StoppedDownload : public ::testing::Test {
 protected:
  std::vector<std::string> Entries() const { return FolderEntries(folder_.host); }
  // Starts `talvane-cli download` of the slow pack and waits until its temporary file is there. Its
  // standard output is closed at once, as when the reader of a pipe has gone.
  pid_t StartDownload() {
    int out = -1;
    const pid_t child =
        testing::StartProgram({TALVANE_CLI, "download", server_.url("/pack.zip"), target_.string()}, out);
    ::close(out);
    for (const auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
      if (!Entries().empty()) break;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return child;
  }
  // How the process ended: its signal, or −1 when it ran on past the wait, or exited.
  static int EndingSignal(pid_t child, std::chrono::seconds wait = std::chrono::seconds(5)) {
    for (const auto until = Clock::now() + wait; Clock::now() < until;) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) return WIFSIGNALED(status) ? WTERMSIG(status) : -2;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return -1;
  }

  TempFolder folder_;
  std::filesystem::path target_ = folder_.host / "pack.zip";
  ScriptedServer server_{SlowPack};
};

TEST_F(StoppedDownload, ATerminationSignalRemovesTheTemporaryFileAndEndsTheProcessByIt) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t child = StartDownload();
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_TRUE(Entries()[0].starts_with(".pack.zip.talvane-tmp-" + std::to_string(child) + "-")) << Entries()[0];
    kill(child, signal);
    EXPECT_EQ(EndingSignal(child), signal);
    EXPECT_EQ(Entries(), std::vector<std::string>{});
  }
}

TEST_F(StoppedDownload, ASignalIgnoredFromTheStartStaysIgnored) {
  // As `nohup talvane-cli download …` starts it.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &before);
  const pid_t child = StartDownload();
  sigaction(SIGHUP, &before, nullptr);
  kill(child, SIGHUP);
  EXPECT_EQ(EndingSignal(child, std::chrono::seconds(1)), -1);  // still downloading
  kill(child, SIGTERM);
  EXPECT_EQ(EndingSignal(child), SIGTERM);
  EXPECT_EQ(Entries(), std::vector<std::string>{});
}

TEST_F(StoppedDownload, TheNextDownloadRemovesWhatAKilledOneLeft) {
  const pid_t killed = StartDownload();
  kill(killed, SIGKILL);
  ASSERT_EQ(EndingSignal(killed), SIGKILL);
  ASSERT_EQ(Entries().size(), 1u);  // a kill leaves the temporary file where it was
  const std::string leftover = Entries()[0];

  ScriptedServer small([](ScriptedServer::Answer& a) { a.Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nsmall"); });
  const testing::ProgramResult run =
      testing::RunProgramWithErrors({TALVANE_CLI, "download", small.url("/other.zip"), (folder_.host / "other.zip")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Entries(), std::vector<std::string>{"other.zip"}) << leftover;
}

}  // namespace
}  // namespace talvane
