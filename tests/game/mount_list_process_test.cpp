#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "game/mount_list.h"
#include "platform/files.h"
#include "tests/game/game_folder_fixture.h"
#include "tests/support/log_folder.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"
#include "text/marker_text.h"

// The package list's operations beside other processes: talvane-cli run at the same time, a process
// killed in the middle, the command's refusals and its log lines. They start processes as this
// system does (fork, a shell, talvane-cli by its Linux path).

namespace talvane {
namespace {
namespace fs = std::filesystem;

const std::nullopt_t kNone = std::nullopt;

// The lines of a list, each exactly once, as a set.
std::multiset<std::string> Lines(const std::string& text) {
  auto parts = SplitText(text, "\r\n");
  return {parts.begin(), parts.end()};
}

// Threads of this process and a second process (talvane-cli) add lines while one thread withdraws
// and restores them: with the lock every line arrives, once; run one at a time the same operations
// give the same lines.
TEST(MountList, ConcurrentOperationsLoseNoUpdate) {
  GameFolder game;
  game.SetList("Game1\r\nGame2\r\n");
  constexpr int kThreads = 4, kAdds = 40, kCliAdds = 15;
  auto lineOf = [](const std::string& who, int i) { return "t" + who + "_" + std::to_string(i) + ".zip"; };

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kAdds; ++i) {
        const std::string file = lineOf(std::to_string(t), i);
        EXPECT_TRUE(AddModLine(file, "Logz\\" + file, game.program));
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 30; ++i) {
      EXPECT_TRUE(WithdrawModLines(game.program));
      EXPECT_TRUE(RestoreModLines(game.program));
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kCliAdds; ++i) {
      const std::string file = lineOf("cli", i);
      const std::string command = std::string(TALVANE_CLI) + " mount add '" + file + "' 'Logz\\" + file +
                                  "' --game-root '" + game.host.string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
  });
  for (auto& t : threads) t.join();

  std::multiset<std::string> expected{"Game1", "Game2"};
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kAdds; ++i) expected.insert("Logz\\" + lineOf(std::to_string(t), i));
  for (int i = 0; i < kCliAdds; ++i) expected.insert("Logz\\" + lineOf("cli", i));
  EXPECT_EQ(Lines(*game.List()), expected);
  EXPECT_EQ(game.Stash(), kNone);

  GameFolder oneAtATime;
  oneAtATime.SetList("Game1\r\nGame2\r\n");
  for (const std::string& line : expected) {
    if (line.rfind("Logz\\", 0) == 0) EXPECT_TRUE(AddModLine(line.substr(5), line, oneAtATime.program));
  }
  EXPECT_TRUE(WithdrawModLines(oneAtATime.program));
  EXPECT_TRUE(RestoreModLines(oneAtATime.program));
  EXPECT_EQ(Lines(*oneAtATime.List()), expected);
}

// A process killed in the middle of a loop of operations leaves a whole package list.
TEST(MountList, KilledMidOperationLeavesAWholeList) {
  GameFolder game;
  std::string games;
  for (int i = 0; i < 2000; ++i) games += "Game" + std::to_string(i) + ".wad.client\r\n";
  game.SetList(games);
  for (int round = 0; round < 8; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) {
        EXPECT_TRUE(AddModLine("ditu" + std::to_string(i % 9) + ".zip", "Logz\\ditu", game.program));
        EXPECT_TRUE(WithdrawModLines(game.program));
        EXPECT_TRUE(RestoreModLines(game.program));
      }
    }
    usleep(static_cast<useconds_t>(3000 + round * 2700));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string list = *game.List();
    ASSERT_EQ(list.substr(0, games.size()), games) << "round " << round;
    const std::string rest = list.substr(games.size());
    EXPECT_TRUE(rest.empty() || (rest.rfind("Logz\\ditu", 0) == 0 && rest.size() == 16)) << rest;
  }
}

// Each change names the file and the line; a write that fails says why, in the result and the log.
TEST(MountList, ChangesAndFailedWritesAreLogged) {
  testing::LogFolder log;
  GameFolder game;
  game.SetList(std::string("Game.wad\r\n"));
  const std::string list = MountListPath(game.program).Shown();
  const std::string stash = MountStashPath(game.program).Shown();
  struct Case {
    std::string name;
    std::function<Status()> op;
    std::string line;  // what the log gains
  } cases[] = {
      {"add", [&] { return AddModLine("ditu3.zip", "ditu", game.program); },
       "mount: added \"Logz\\ditu3.zip\" to " + list},
      {"replace", [&] { return AddModLine("ditu4.zip", "ditu", game.program); },
       "mount: replaced \"Logz\\ditu3.zip\" with \"Logz\\ditu4.zip\" in " + list},
      {"withdraw", [&] { return WithdrawModLines(game.program); }, "mount: stashed 1 program lines in " + stash},
      {"restore", [&] { return RestoreModLines(game.program); },
       "mount: put 1 stashed program lines back into " + list},
      {"remove", [&] { return RemoveModLine("ditu4", game.program); },
       "mount: removed \"Logz\\ditu4.zip\" from " + list},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.op());
    EXPECT_TRUE(log.HasLineWith({"] " + c.line})) << log.Text();
  }
  EXPECT_EQ(game.List(), "Game.wad\r\n");

  // A game folder whose Game folder is gone: the list cannot be written, and nothing else changes.
  TempFolder bare;
  const Status failed = AddModLine("ditu3.zip", "ditu", bare.program);
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.reason().find("cannot write "), std::string::npos) << failed.reason();
  EXPECT_NE(failed.reason().find("No such file or directory"), std::string::npos) << failed.reason();
  EXPECT_TRUE(log.HasLineWith(
      {"] mount: added \"Logz\\ditu3.zip\" to " + MountListPath(bare.program).Shown(), " failed: " + failed.reason()}))
      << log.Text();
  EXPECT_FALSE(FileExists(MountListPath(bare.program)));

  const testing::ProgramResult run = testing::RunProgramWithErrors(
      {TALVANE_CLI, "mount", "add", "ditu3.zip", "ditu", "--game-root", bare.host.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("talvane-cli mount add: " + failed.reason()), std::string::npos) << run.err;
  EXPECT_TRUE(log.HasLineWith({"talvane-cli[", " failed: " + failed.reason()})) << log.Text();
}

// Arguments that would damage the list are refused with exit 2 and nothing written; a file the
// list operations must leave alone is reported with exit 1.
TEST(MountList, TheCommandRefusesWhatWouldDamageTheList) {
  GameFolder game;
  const std::string list = "A\r\nLogz\\ditu1.zip\r\nB\r\n";
  game.SetList(list);
  const std::vector<std::vector<std::string>> refused = {
      {"add", "ditu3.zip", ""},
      {"add", "", "Logz\\ditu"},
      {"remove", ""},
      {"add", "x\r\ny.zip", "Logz\\x"},
      {"add", "ditu3.zip", "Logz\\\nditu"},
      {"remove", "Logz\\ditu1.zip\r\nB"},
  };
  for (const auto& args : refused) {
    std::vector<std::string> argv = {TALVANE_CLI, "mount"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--game-root", game.host.string()});
    const testing::ProgramResult run = testing::RunProgramWithErrors(argv);
    EXPECT_EQ(run.exitCode, 2) << args[0] << " " << args[1];
    EXPECT_EQ(game.List(), list);
  }
  const std::string zero("A\r\nB\0C\r\n", 8);
  game.SetList(zero);
  const testing::ProgramResult run = testing::RunProgramWithErrors(
      {TALVANE_CLI, "mount", "add", "ditu3.zip", "Logz\\ditu", "--game-root", game.host.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find((game.host / "Game" / "ClientZips.txt").string() + " holds a zero byte"), std::string::npos)
      << run.err;
  EXPECT_EQ(game.List(), zero);
}

}  // namespace
}  // namespace talvane
