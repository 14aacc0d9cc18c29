// talvane-cli against files that are not what they should be: every file a command reads and
// rewrites, with something else in its place; folders another process keeps locked; an output
// that cannot be written. Each command must end at once with exit code 1, name the cause, and
// leave every file of the program and game folders as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/odd_files.h"
#include "tests/support/program_run.h"
#include "tests/support/staged_program_folder.h"
#include "tests/support/temp_folder.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

const std::string kList = "\r\nGame\\a.zip\r\nLogz\\he1.zip\r\nGame\\b.zip\r\n";

// Every entry below a folder: its kind and, for a regular file, its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path relative = fs::relative(it->path(), root);
    const fs::file_type type = testing::EntryType(it->path());
    std::string value = std::to_string(static_cast<int>(type));
    if (type == fs::file_type::regular && (::access(it->path().c_str(), R_OK) == 0)) {
      std::ifstream in(it->path(), std::ios::binary);
      value += ":" + std::string(std::istreambuf_iterator<char>(in), {});
    }
    entries[relative.string()] = value;
    if (type == fs::file_type::symlink) it.disable_recursion_pending();
  }
  return entries;
}

struct HostileFiles : ::testing::Test {
  TempFolder program;
  TempFolder game;
  TempFolder elsewhere;

  void SetUp() override {
    for (const fs::path& folder : {program.host, game.host, elsewhere.host}) {
      for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    }
    testing::StageProgramFolder(TALVANE_TEST_BIN_DIR, program.host);
    testing::StageGameFolder(game.host);
    std::ofstream(game.host / "Game" / "ClientZips.txt", std::ios::binary) << kList;
    std::ofstream(program.host / "lj.ini", std::ios::binary) << "[lujin]\r\nlujin=" << game.host.string() << "\r\n";
    std::ofstream(program.host / "pz.ini", std::ios::binary) << "[s]\r\nAhri=2\r\n";
  }
  testing::ProgramResult Cli(std::vector<std::string> args,
                             std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    args.insert(args.begin(), TALVANE_CLI);
    return testing::RunProgramWithErrors(args, limit);
  }
};

// Each file the commands read and rewrite, in each odd form: no command waits on it, changes it or
// anything else, or takes it for an empty file.
TEST_F(HostileFiles, AFileThatCannotBeReadStopsTheCommandAndChangesNothing) {
  const std::string g = game.host.string(), p = program.host.string();
  struct Target {
    const char* what;
    fs::path file;
    std::vector<std::string> command;
  };
  const Target targets[] = {
      {"the package list, for an add",
       game.host / "Game" / "ClientZips.txt",
       {"mount", "add", "ditu3.zip", "Logz\\ditu", "--game-root", g}},
      {"the package list, for a withdraw",
       game.host / "Game" / "ClientZips.txt",
       {"mount", "withdraw", "--game-root", g}},
      {"the stash, for a restore", game.host / "Cross" / "Teni.txt", {"mount", "restore", "--game-root", g}},
      {"pz.ini, for an apply", program.host / "pz.ini", {"apply", "Annie", "2", "--program-dir", p, "--game-root", g}},
      {"lj.ini, for the game folder's search", program.host / "lj.ini", {"game-root", "--program-dir", p}},
      {"lj.ini, for a command on the game folder found",
       program.host / "lj.ini",
       {"apply", "Annie", "2", "--program-dir", p}},
      {"talvane.ini, for the hero table", program.host / "talvane.ini", {"heroes", "--program-dir", p}},
      {"cc.edb, for the hero table", program.host / "cc.edb", {"heroes", "--program-dir", p}},
      {"an imported zip",
       elsewhere.host / "odd.zip",
       {"packs", "import", (elsewhere.host / "odd.zip").string(), "--game-root", g}},
  };
  for (const Target& t : targets) {
    for (const testing::OddFile& odd : testing::OddFiles()) {
      SCOPED_TRACE(std::string(t.what) + ": " + odd.what);
      fs::remove_all(t.file);
      odd.make(t.file);
      const fs::file_type made = testing::EntryType(t.file);
      const auto gameBefore = Snapshot(game.host), programBefore = Snapshot(program.host);

      const testing::ProgramResult run = Cli(t.command);

      EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
      EXPECT_NE(run.err.find(t.file.filename().string()), std::string::npos) << run.err;
      EXPECT_EQ(testing::EntryType(t.file), made);
      EXPECT_EQ(Snapshot(game.host), gameBefore);
      EXPECT_EQ(Snapshot(program.host), programBefore);
      SetUp();  // the folders as the next round needs them
    }
  }
}

// A lock another process keeps is waited for within a bound, never for ever.
TEST_F(HostileFiles, AFolderLockHeldElsewhereEndsTheWaitWithItsCause) {
  struct Case {
    const char* what;
    fs::path lockedFolder;
    std::vector<std::string> command;
  } cases[] = {
      {"the package list's folder",
       game.host / "Game",
       {"mount", "add", "ditu3.zip", "Logz\\ditu", "--game-root", game.host.string()}},
      {"the hero table's folder", program.host, {"heroes", "--program-dir", program.host.string()}},
      {"pz.ini's folder, for an apply",
       program.host,
       {"apply", "Annie", "2", "--program-dir", program.host.string(), "--game-root", game.host.string()}},
  };
  ::setenv("TALVANE_LOCK_WAIT", "1", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = ::open(c.lockedFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The lock belongs to another process: a child that holds it until it is told to end.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
      ::flock(fd, LOCK_EX);
      char c = 1;
      (void)!::write(ready[1], &c, 1);
      ::pause();
      ::_exit(0);
    }
    char c1 = 0;
    ASSERT_EQ(::read(ready[0], &c1, 1), 1);
    const auto gameBefore = Snapshot(game.host);
    const testing::ProgramResult run = Cli(c.command);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    for (int f : {fd, ready[0], ready[1]}) ::close(f);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("is busy (held by another process)"), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(game.host), gameBefore);
  }
  ::unsetenv("TALVANE_LOCK_WAIT");
}

// What a command prints must arrive: an output that cannot be written fails the command.
TEST_F(HostileFiles, AnOutputThatCannotBeWrittenFailsTheCommand) {
  for (const char* sink : {"/dev/full", "closed"}) {
    SCOPED_TRACE(sink);
    int errPipe[2];
    ASSERT_EQ(::pipe(errPipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      if (std::string(sink) == "closed") {
        ::close(STDOUT_FILENO);
      } else {
        const int full = ::open(sink, O_WRONLY);
        ::dup2(full, STDOUT_FILENO);
      }
      ::dup2(errPipe[1], STDERR_FILENO);
      ::execl(TALVANE_CLI, TALVANE_CLI, "heroes", "--program-dir", program.host.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(errPipe[1]);
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = ::read(errPipe[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(n));
    ::close(errPipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(err.find("cannot write the output"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace talvane
