#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/host_path.h"
#include "tests/support/dead_process.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"
#include "text/encoding.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HostPath, MatchesMissingComponentsWithoutCase) {
  TempFolder root;
  fs::create_directories(root.host / "Game" / "Logz");
  std::ofstream(root.host / "Game" / "ClientZips.txt") << "x";
  const std::string base = root.program;
  struct Case {
    std::string program;
    fs::path expected;
  } cases[] = {
      {base + "\\Game\\Logz", root.host / "Game" / "Logz"},
      {base + "\\game\\logz", root.host / "Game" / "Logz"},
      {base + "\\GAME\\clientzips.TXT", root.host / "Game" / "ClientZips.txt"},
      {base + "/Game/logz/", root.host / "Game" / "Logz"},
      // Past the first missing component the names stay as written.
      {base + "\\game\\Nope\\Deeper", root.host / "Game" / "Nope" / "Deeper"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHostPath(c.program), c.expected) << c.program;
}

TEST(HostPath, MapsDriveLettersThroughTheWinePrefix) {
  TempFolder prefix;
  fs::create_directories(prefix.host / "drive_c" / "Games" / "英雄联盟");
  fs::create_directories(prefix.host / "dosdevices");
  fs::create_directory_symlink("../drive_c", prefix.host / "dosdevices" / "c:");
  ScopedEnv env("WINEPREFIX", prefix.host.string());
  EXPECT_TRUE(IsDirectory(Utf8ToGbk("C:\\games\\英雄联盟")));
  EXPECT_EQ(ToHostPath(Utf8ToGbk("c:\\Games\\英雄联盟\\Game")),
            prefix.host / "dosdevices" / "c:" / "Games" / "英雄联盟" / "Game");
  // A drive's folder stays on the drive even where the Linux root has a folder of that name.
  for (const char* path : {"C:\\tmp", "C:\\\\tmp", "C:/tmp"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ToHostPath(path), prefix.host / "dosdevices" / "c:" / "tmp");
  }
  EXPECT_FALSE(IsDirectory("C:\\tmp"));
}

TEST(Path, JoinsBelowAResolvedFolderAndShowsTheSystemsForm) {
  TempFolder root;
  fs::create_directories(root.host / "Game" / "Logz");
  std::ofstream(root.host / "Game" / "Logz" / "ditu3.zip") << "zip";
  const Path game = Path(root.program) / "game";
  struct Case {
    std::string relative;
    fs::path expected;
  } cases[] = {
      {"LOGZ\\DITU3.ZIP", root.host / "Game" / "Logz" / "ditu3.zip"},
      {"logz/ditu3.zip", root.host / "Game" / "Logz" / "ditu3.zip"},
      {"\\Logz", root.host / "Game" / "Logz"},
      {"Logz\\new.zip", root.host / "Game" / "Logz" / "new.zip"},
      {"nope\\logz", root.host / "Game" / "nope" / "logz"},
  };
  EXPECT_EQ(game.Host(), root.host / "Game");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    const Path joined = game / c.relative;
    EXPECT_EQ(joined.Host(), c.expected);
    EXPECT_EQ(joined.Shown(), c.expected.string());
    // Made from the whole text at once, the path names the same file.
    EXPECT_EQ(Path(root.program + "\\GAME\\" + c.relative), joined);
  }
  const Path chinese = Path(root.program) / Utf8ToGbk("英雄联盟\\皮肤.zip");
  EXPECT_EQ(chinese.Shown(), (root.host / "英雄联盟" / "皮肤.zip").string());
  EXPECT_EQ(chinese.Text(), Utf8ToGbk((root.host / "英雄联盟" / "皮肤.zip").string()));
  EXPECT_EQ(chinese.FileName(), Utf8ToGbk("皮肤.zip"));
  EXPECT_EQ(chinese.Parent().Host(), root.host / "英雄联盟");
}

TEST(Path, KeepsWhatItFoundAndTakesASystemPathAsItIs) {
  TempFolder root;
  // Made before its folder exists, the path keeps the name as written; the folder made through it
  // is made under that name, and the file below it is found there.
  const Path logz = Path(root.program) / "Game\\Logz";
  ASSERT_TRUE(CreateDirectory(Path(root.program) / "Game"));
  ASSERT_TRUE(CreateDirectory(logz));
  EXPECT_TRUE(fs::is_directory(root.host / "Game" / "Logz"));
  ASSERT_TRUE(WriteFileWhole(logz / "a.zip", "zip"));
  EXPECT_EQ(ReadFileBytes(Path(root.program) / "game\\logz\\A.ZIP"), "zip");

  // A path the system named is not mapped: on Linux a '\' is part of its file name.
  std::ofstream(root.host / "a\\b.zip") << "odd";
  const Path odd = Path::FromHost(root.host / "a\\b.zip");
  EXPECT_EQ(ReadFileBytes(odd), "odd");
  EXPECT_EQ(odd.FileName(), "a\\b.zip");
  EXPECT_FALSE(FileExists(Path(root.program + "\\a\\b.zip")));

  // The empty path names nothing, and no operation takes it for the current folder.
  const Path none;
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(FileExists(none));
  EXPECT_FALSE(WriteFileWhole(none, "x").ok());
  EXPECT_TRUE((none / "Game\\ClientZips.txt").empty());
}

TEST(Files, ReadWriteCopyDeleteAndSizes) {
  TempFolder root;
  const std::string file = root.program + "\\a.txt";
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(FileSize(file), -1);
  EXPECT_EQ(ReadFileText(file), "");

  const std::string bytes("head\0tail", 9);
  ASSERT_TRUE(WriteFileWhole(file, bytes));
  EXPECT_EQ(ReadFileBytes(file), bytes);
  EXPECT_EQ(ReadFileText(file), "head");  // a text ends at its first zero byte
  EXPECT_EQ(FileSize(root.program + "\\A.TXT"), 9);

  ASSERT_TRUE(CopyFileReplacing(file, root.program + "\\b.txt"));
  ASSERT_TRUE(WriteFileWhole(file, "new"));
  ASSERT_TRUE(CopyFileReplacing(file, root.program + "\\B.txt"));  // replaces b.txt, whatever its case
  EXPECT_EQ(Slurp(root.host / "b.txt"), "new");
  EXPECT_FALSE(fs::exists(root.host / "B.txt"));
  EXPECT_FALSE(CopyFileReplacing(root.program + "\\missing", root.program + "\\c.txt"));
  EXPECT_FALSE(FileExists(root.program + "\\c.txt"));

  EXPECT_FALSE(WriteFileWhole(root.program + "\\no\\such\\folder.txt", "x"));  // the folder must exist
  EXPECT_TRUE(DeleteFile(root.program + "\\B.TXT"));
  EXPECT_FALSE(FileExists(root.program + "\\b.txt"));
  EXPECT_FALSE(DeleteFile(root.program + "\\b.txt"));

  // Nothing but the files themselves is left behind: no temporary files.
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(root.host)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(Files, ReadFilesBytesGivesEachFileItsOwnBytesInOrder) {
  TempFolder root;
  fs::create_directories(root.host / "t");
  // Enough files for both threads to take several; some missing, one empty, one named in other
  // letter case, one a folder.
  std::vector<Path> paths;
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "icon" + std::to_string(i) + ".jpg";
    paths.push_back(root.program + "\\t\\" + name);
    if (i % 7 == 3) {
      expected.emplace_back();
      continue;
    }
    expected.push_back(std::string("bytes of ") + name +
                       std::string(static_cast<size_t>(i) * 100, static_cast<char>(i)));
    std::ofstream(root.host / "t" / name, std::ios::binary) << expected.back();
  }
  std::ofstream(root.host / "t" / "empty.jpg");
  paths.push_back(root.program + "\\t\\empty.jpg");
  expected.emplace_back();
  paths.push_back(root.program + "\\T\\ICON1.JPG");
  expected.push_back(expected[1]);
  paths.push_back(root.program + "\\t");
  expected.emplace_back();
  paths.emplace_back();
  expected.emplace_back();

  EXPECT_EQ(ReadFilesBytes(paths), expected);
  EXPECT_EQ(ReadFilesBytes({}), std::vector<std::string>());
}

TEST(Files, FoldersAndTrees) {
  TempFolder root;
  const std::string logz = root.program + "\\Game\\Logz";
  EXPECT_FALSE(CreateDirectory(logz));  // one level at a time
  ASSERT_TRUE(CreateDirectory(root.program + "\\Game"));
  ASSERT_TRUE(CreateDirectory(logz));
  EXPECT_TRUE(CreateDirectory(root.program + "\\game\\LOGZ"));  // already there
  EXPECT_TRUE(IsDirectory(logz));
  EXPECT_TRUE(FileExists(logz));  // folders exist too
  ASSERT_TRUE(WriteFileWhole(logz + "\\he1.zip", "zip"));
  EXPECT_FALSE(DeleteFile(logz));  // a folder is no file

  // A link inside the tree is removed, never followed.
  TempFolder outside;
  std::ofstream(outside.host / "keep.txt") << "keep";
  fs::create_directory_symlink(outside.host, root.host / "Game" / "Logz" / "link");
  EXPECT_TRUE(DeleteTree(root.program + "\\game\\logz"));
  EXPECT_FALSE(FileExists(logz));
  EXPECT_TRUE(fs::exists(outside.host / "keep.txt"));
  EXPECT_FALSE(DeleteTree(logz));
}

// A failure names what failed, the file and the system's reason.
TEST(Files, FailuresSayWhyAndWhere) {
  TempFolder root;
  ASSERT_TRUE(WriteFileWhole(root.program + "\\file", "x"));
  ASSERT_TRUE(CreateDirectory(root.program + "\\folder"));
  const std::string host = root.host.string();
  struct Case {
    std::string name;
    Status status;
    std::string reason;
  } cases[] = {
      {"write into a missing folder", WriteFileWhole(root.program + "\\gone\\a.txt", "x"),
       "cannot write " + host + "/gone/a.txt: No such file or directory"},
      {"copy from a missing file", CopyFileReplacing(root.program + "\\none", root.program + "\\b.txt"),
       "cannot read " + host + "/none: No such file or directory"},
      {"copy into a missing folder", CopyFileReplacing(root.program + "\\file", root.program + "\\gone\\b.txt"),
       "cannot write " + host + "/gone/b.txt: No such file or directory"},
      {"delete a folder as a file", DeleteFile(root.program + "\\folder"),
       "cannot delete " + host + "/folder: Is a directory"},
      {"delete a missing file", DeleteFile(root.program + "\\none"),
       "cannot delete " + host + "/none: No such file or directory"},
      {"delete a missing tree", DeleteTree(root.program + "\\none"),
       "cannot delete " + host + "/none: No such file or directory"},
      {"a folder where a file is", CreateDirectory(root.program + "\\file"),
       "cannot create the folder " + host + "/file: Not a directory"},
      {"a folder in a missing one", CreateDirectory(root.program + "\\gone\\sub"),
       "cannot create the folder " + host + "/gone/sub: No such file or directory"},
      {"no path", WriteFileWhole("", "x"), "no path given"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.status) << c.name;
    EXPECT_EQ(c.status.reason(), c.reason) << c.name;
  }

  ChunkedFileWriter writer(root.program + "\\gone\\c.zip");
  EXPECT_FALSE(writer.ok());
  EXPECT_EQ(writer.status().reason(), "cannot write " + host + "/gone/c.zip: No such file or directory");
  EXPECT_EQ(writer.Write("x").reason(), writer.status().reason());
  EXPECT_EQ(writer.Commit().reason(), writer.status().reason());
}

// The one rule for a file that is read and then rewritten: its bytes, or empty when nothing is
// there, or a failure naming it; never a wait, and never an empty text for what is there.
TEST(Files, AFileToRewriteIsReadWholeOrRefused) {
  TempFolder root;
  ASSERT_TRUE(WriteFileWhole(root.File("list.txt"), std::string("a\0b", 3)));
  EXPECT_EQ(ReadFileWhole(root.File("list.txt")), std::string("a\0b", 3));
  EXPECT_EQ(ReadFileWhole(root.File("missing.txt")), "");
  EXPECT_EQ(ReadFileWhole(root.File("no folder\\missing.txt")), "");
  int n = 0;
  for (const testing::OddFile& odd : testing::OddFiles()) {
    SCOPED_TRACE(odd.what);
    const fs::path path = root.host / ("odd-" + std::to_string(++n));
    odd.make(path);
    const Result<std::string> read = ReadFileWhole(FromHostPath(path));
    ASSERT_FALSE(read);
    EXPECT_NE(read.reason().find(path.string()), std::string::npos) << read.reason();
    // (a file whose first read fails opens as any other: only its read tells)
    if (odd.what != "a file whose read fails") EXPECT_FALSE(CheckReadableFile(FromHostPath(path)));
    EXPECT_EQ(ReadFileBytes(FromHostPath(path)), "");  // the pictures' reader gives nothing, and waits for nothing
    EXPECT_TRUE(PathTaken(FromHostPath(path)));
  }
}

// A file that was a link to a device is replaced by a file of the program's own mode, never the
// device's 0666; a replaced regular file keeps its mode.
TEST(Files, AReplacedLinkHandsOnNoMode) {
  TempFolder root;
  fs::create_symlink("/dev/null", root.host / "pz.ini");
  ASSERT_TRUE(WriteFileWhole(root.File("pz.ini"), "[s]\r\n"));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::lstat((root.host / "pz.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0644 & ~mask);

  ASSERT_EQ(::chmod((root.host / "pz.ini").c_str(), 0600), 0);
  ASSERT_TRUE(WriteFileWhole(root.File("pz.ini"), "[s]\r\nAhri=2\r\n"));
  ASSERT_EQ(::lstat((root.host / "pz.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(Files, HiddenAndSystemAttributes) {
  TempFolder root;
  const std::string file = root.program + "\\wke.dll";
  ASSERT_TRUE(WriteFileWhole(file, "x"));
  if (!SetFileAttributes(file, true, true)) GTEST_SKIP() << "this file system keeps no extended attributes";
  EXPECT_EQ(GetFileAttributes(file), 0x6);
  char raw[16] = {};
  ASSERT_GT(getxattr((root.host / "wke.dll").c_str(), "user.DOSATTRIB", raw, sizeof raw - 1), 0);
  EXPECT_STREQ(raw, "0x6");  // the form Wine reads

  ASSERT_TRUE(WriteFileWhole(file, "replaced"));  // a replaced file keeps its attributes
  EXPECT_EQ(GetFileAttributes(file), 0x6);
  ASSERT_TRUE(SetFileAttributes(file, true, false));
  EXPECT_EQ(GetFileAttributes(file), 0x2);
  ASSERT_TRUE(SetFileAttributes(file, false, false));
  EXPECT_EQ(GetFileAttributes(file), 0);
}

TEST(ChunkedFileWriter, TargetAppearsOnlyOnCommit) {
  TempFolder root;
  const std::string target = root.program + "\\ditu3.zip";
  {
    ChunkedFileWriter writer(target);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer.Write("part one, "));
    EXPECT_FALSE(FileExists(target));
    // Dropped without Commit: as if the download broke off.
  }
  EXPECT_FALSE(FileExists(target));
  EXPECT_TRUE(fs::is_empty(root.host));

  ChunkedFileWriter writer(target);
  ASSERT_TRUE(writer.Write("part one, "));
  ASSERT_TRUE(writer.Write("part two"));
  EXPECT_EQ(writer.written(), 18);
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(ReadFileBytes(target), "part one, part two");
  EXPECT_FALSE(writer.Write("more"));  // a committed writer is done

  EXPECT_FALSE(ChunkedFileWriter(root.program + "\\missing\\x.zip").ok());
}

// A process killed at any moment of a loop of whole-file writes leaves one of the whole versions.
TEST(Files, KilledWriterLeavesAWholeFile) {
  TempFolder root;
  const std::string file = root.program + "\\ClientZips.txt";
  const std::string a(256 * 1024, 'a'), b(300 * 1024, 'b');
  ASSERT_TRUE(WriteFileWhole(file, a));
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) (void)WriteFileWhole(file, i % 2 ? a : b);
    }
    usleep(static_cast<useconds_t>(2000 + round * 3100));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string now = ReadFileBytes(file);
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
  // Whatever temporary files the killed writers left, the next start's clean-up takes them all.
  RemoveLeftoverTemporaries(root.program);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(root.host)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"ClientZips.txt"});
}

TEST(Files, OnlyTheTemporariesOfEndedProcessesAreLeftovers) {
  TempFolder root;
  const long ended = testing::EndedProcessId();
  const pid_t running = fork();
  ASSERT_GE(running, 0);
  if (running == 0) {
    pause();
    _exit(0);
  }
  const std::string endedText = std::to_string(ended), runningText = std::to_string(running);
  struct Entry {
    std::string name;
    bool leftover;
  };
  const std::vector<Entry> entries = {
      {testing::LeftoverName("he3.zip", ended), true},
      {".ClientZips.txt.talvane-tmp-" + endedText + "-17", true},
      {testing::LeftoverName("he4.zip", running), false},     // its writer still runs
      {testing::LeftoverName("he5.zip", ::getpid()), false},  // this process's own
      {"he3.zip", false},                                     // a pack
      {".he3.zip.tmp-" + endedText + "-0", false},            // another program's naming
      {".part.tmp-" + endedText + "-3", false},               // another program's naming
      {"he3.zip.talvane-tmp-" + endedText + "-0", false},     // not hidden: no name of ours
      {".he3.zip.talvane-tmp-" + endedText, false},           // no counter
      {".he3.zip.talvane-tmp-" + endedText + "-x", false},    // not a counter
      {".he3.zip.talvane-tmp--0", false},                     // no process
      {".talvane-tmp-" + endedText + "-0", false},            // no file name
  };
  for (const Entry& e : entries) ASSERT_TRUE(WriteFileWhole(root.File(e.name), "bytes"));
  ASSERT_TRUE(CreateDirectory(root.File(testing::LeftoverName("folder", ended))));

  const std::vector<std::string> removed = RemoveLeftoverTemporaries(root.program);
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(FileExists(root.File(e.name)), !e.leftover);
    const bool named = std::find(removed.begin(), removed.end(), (root.host / e.name).string()) != removed.end();
    EXPECT_EQ(named, e.leftover);
  }
  EXPECT_TRUE(IsDirectory(root.File(testing::LeftoverName("folder", ended))));
}

}  // namespace
}  // namespace talvane
