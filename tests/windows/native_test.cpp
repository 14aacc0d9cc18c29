// The Windows back-ends on the system's own API, under Wine: attributes, the read rule, leftovers,
// the folder lock, the registry's two views, Toolhelp32 and EnumWindows with real processes.
#include <windows.h>
// The system's A/W names would otherwise stand in for the functions of files.h.
#undef CreateDirectory
#undef DeleteFile
#undef SetFileAttributes
#undef GetFileAttributes

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "game/game_root.h"
#include "game/game_watcher.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/ini.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;

// A fresh folder of the test's own under the system's temporary folder, removed at the end.
class Sandbox {
 public:
  Sandbox() {
    const Result<Path> made = MakeScratchFolder("talvane-native-");
    EXPECT_TRUE(made.ok()) << made.reason();
    path_ = made.value_or(Path());
  }
  ~Sandbox() { [[maybe_unused]] const Status removed = DeleteTree(path_); }
  std::string operator/(std::string_view name) const { return (path_ / name).Text(); }
  const Path& path() const { return path_; }

 private:
  Path path_;
};

TEST(WindowsFiles, HiddenAndSystemAttributesAreSetReadBackAndKeptByARewrite) {
  struct Case {
    bool hidden, system;
    int bits;
  } cases[] = {{true, false, 0x2}, {false, true, 0x4}, {true, true, 0x6}, {false, false, 0}};
  const Sandbox box;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::string file = box / "ClientZips.txt";
    ASSERT_TRUE(WriteFileWhole(file, "one").ok());
    ASSERT_TRUE(SetFileAttributes(file, c.hidden, c.system));
    EXPECT_EQ(GetFileAttributes(file), c.bits);
    ASSERT_TRUE(WriteFileWhole(file, "two").ok());
    EXPECT_EQ(GetFileAttributes(file), c.bits) << "the atomic rewrite lost the attributes";
    EXPECT_EQ(ReadFileBytes(file), "two");
  }
}

std::wstring WideFromUtf8ForTest(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

TEST(WindowsPath, IsTheSystemsOwnFormWithNoMappingAndShowsAsWindowsDoes) {
  const Sandbox box;
  // A program path in GBK, with either separator, names the file as it stands: the file system
  // itself ignores letter case.
  const Path folder = box.path() / Utf8ToGbk("英雄联盟/Game");
  ASSERT_TRUE(CreateDirectory(box.path() / Utf8ToGbk("英雄联盟")).ok());
  ASSERT_TRUE(CreateDirectory(folder).ok());
  const Path list = folder / "ClientZips.txt";
  ASSERT_TRUE(WriteFileWhole(list, "Game\\a.zip\r\n").ok());
  EXPECT_EQ(ReadFileBytes(Path(Utf8ToGbk(box.path().Shown() + "\\英雄联盟\\GAME\\clientzips.TXT"))), "Game\\a.zip\r\n");

  const std::string shown = list.Shown();
  EXPECT_EQ(shown, box.path().Shown() + "\\英雄联盟\\Game\\ClientZips.txt");
  EXPECT_EQ(shown.find('/'), std::string::npos) << shown;
  EXPECT_EQ(list.Text(), Utf8ToGbk(shown));
  EXPECT_EQ(list.FileName(), "ClientZips.txt");
  EXPECT_EQ(list.Parent(), folder);
  EXPECT_EQ(list.Host().native(), WideFromUtf8ForTest(shown));
  EXPECT_TRUE((Path() / "Game").empty());
}

TEST(WindowsFiles, ReadsAFileWholeAMissingOneAsEmptyAndRefusesAFolder) {
  const Sandbox box;
  ASSERT_TRUE(WriteFileWhole(box / "a.txt", std::string("x\0y", 3)).ok());
  ASSERT_TRUE(CreateDirectory(box / "folder").ok());
  EXPECT_EQ(ReadFileWhole(box / "a.txt").value_or("?"), std::string("x\0y", 3));
  EXPECT_EQ(ReadFileWhole(box / "missing.txt").value_or("?"), "");
  const Result<std::string> folder = ReadFileWhole(box / "folder");
  ASSERT_FALSE(folder.ok());
  EXPECT_NE(folder.reason().find("is a folder"), std::string::npos) << folder.reason();
  EXPECT_FALSE(CheckReadableFile(box / "missing.txt").ok());

  // A reason is UTF-8, as every reason and log line is, whatever the system's code page: a Chinese
  // name in it reads as itself.
  ASSERT_TRUE(CreateDirectory(box / GBK("英雄联盟")).ok());
  const Result<std::string> chinese = ReadFileWhole(box / GBK("英雄联盟"));
  ASSERT_FALSE(chinese.ok());
  EXPECT_NE(chinese.reason().find("\\英雄联盟: it is a folder"), std::string::npos) << chinese.reason();
}

TEST(WindowsFiles, NamesItsTemporariesAsOnLinuxAndRemovesOnlyThoseOfEndedProcesses) {
  const Sandbox box;
  // No process has an id this large: the file's owner has ended.
  const std::string ended = ".list.txt.talvane-tmp-999999996-0";
  const std::string mine = ".list.txt.talvane-tmp-" + std::to_string(GetCurrentProcessId()) + "-0";
  const std::string foreign = ".list.txt.tmp-999999996-0";
  for (const std::string& name : {ended, mine, foreign}) ASSERT_TRUE(WriteFileWhole(box / name, "x").ok());
  const std::vector<std::string> removed = RemoveLeftoverTemporaries(box.path());
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_FALSE(FileExists(box / ended));
  EXPECT_TRUE(FileExists(box / mine));
  EXPECT_TRUE(FileExists(box / foreign));
  // A writer that is destroyed uncommitted leaves nothing; the names listed leave out temporaries.
  {
    ChunkedFileWriter writer(box / "pack.zip");
    ASSERT_TRUE(writer.ok()) << writer.status().reason();
    ASSERT_TRUE(writer.Write("partial").ok());
  }
  EXPECT_FALSE(FileExists(box / "pack.zip"));
  EXPECT_EQ(FolderFileNames(box.path()), std::vector<std::string>{foreign});
  ChunkedFileWriter writer(box / "pack.zip");
  ASSERT_TRUE(writer.Write("whole").ok());
  ASSERT_TRUE(writer.Commit().ok());
  EXPECT_EQ(ReadFileBytes(box / "pack.zip"), "whole");
}

TEST(WindowsFiles, AFolderLockIsBusyWhileHeldAndFreeAfterwards) {
  const Sandbox box;
  const std::string file = box / "lj.ini";
  {
    const FileLock first(FileLock::FolderOf{file}, std::chrono::milliseconds(100));
    ASSERT_TRUE(first.held());
    const FileLock second(FileLock::FolderOf{file}, std::chrono::milliseconds(100));
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.busy());
    EXPECT_NE(second.BusyFailure().reason.find("is busy"), std::string::npos);
  }
  const FileLock again(FileLock::FolderOf{file}, std::chrono::milliseconds(100));
  EXPECT_TRUE(again.held());
  const FileLock missing(FileLock::FolderOf{box / "no-such-folder\\x.ini"}, std::chrono::milliseconds(100));
  EXPECT_FALSE(missing.held());
  EXPECT_FALSE(missing.busy());
}

// The INI library ends its lines with "\r\n" here: a profile file still gets one CR per line,
// and a rewrite keeps its comments' lines as they were.
TEST(WindowsIni, ARewriteKeepsOneCrPerLineAndTheCommentsAsTheyWere) {
  const Sandbox box;
  const std::string file = box / "talvane.ini";
  ASSERT_TRUE(WriteFileWhole(file, "; first line of the comment\n; second line\n[addresses]\nRemotePage=\n").ok());
  ASSERT_TRUE(WriteIniValue(file, "addresses", "RemotePage", "http://127.0.0.1:1/").ok());
  const std::string once = ReadFileBytes(file);
  EXPECT_EQ(once.find("\r\r"), std::string::npos) << once;
  for (size_t at = once.find('\n'); at != std::string::npos; at = once.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && once[at - 1] == '\r') << "a line without its CR at " << at << ": " << once;
  }
  EXPECT_NE(once.find("; first line of the comment\r\n; second line\r\n"), std::string::npos) << once;
  ASSERT_TRUE(WriteIniValue(file, "addresses", "StockListPage", "http://127.0.0.1:2/").ok());
  ASSERT_TRUE(WriteIniValue(file, "addresses", "StockListPage", "http://127.0.0.1:2/").ok());
  const std::string thrice = ReadFileBytes(file);
  EXPECT_EQ(thrice.substr(0, once.size() - 2), once.substr(0, once.size() - 2)) << thrice;
  EXPECT_EQ(ReadIniValue(file, "addresses", "RemotePage").value_or("?"), "http://127.0.0.1:1/");
  EXPECT_EQ(ReadIniValue(file, "addresses", "StockListPage").value_or("?"), "http://127.0.0.1:2/");
}

// Writes a text value under HKEY_LOCAL_MACHINE in one view (KEY_WOW64_32KEY or KEY_WOW64_64KEY),
// as `reg add … /reg:32` or `/reg:64` does.
void WriteMachineValue(const std::wstring& key, const std::wstring& name, const std::wstring& value, REGSAM view) {
  HKEY opened = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &opened, nullptr),
      ERROR_SUCCESS);
  RegSetValueExW(opened, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
}

TEST(WindowsRegistry, FindsAValueInEitherViewTheThirtyTwoBitOneFirst) {
  struct Case {
    const wchar_t* key;
    const wchar_t* in32;
    const wchar_t* in64;
    const char* expected;  // nullptr: nothing found
  } cases[] = {
      {L"SOFTWARE\\TalvaneTest\\Only64", nullptr, L"D:\\Game64", "D:\\Game64"},
      {L"SOFTWARE\\TalvaneTest\\Only32", L"D:\\Game32", nullptr, "D:\\Game32"},
      {L"SOFTWARE\\TalvaneTest\\Both", L"D:\\From32", L"D:\\From64", "D:\\From32"},
      {L"SOFTWARE\\TalvaneTest\\Neither", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    if (c.in32) WriteMachineValue(c.key, L"InstallPath", c.in32, KEY_WOW64_32KEY);
    if (c.in64) WriteMachineValue(c.key, L"InstallPath", c.in64, KEY_WOW64_64KEY);
  }
  for (const Case& c : cases) {
    const std::string key = FromHostPath(fs::path(c.key));
    SCOPED_TRACE(key);
    const std::optional<RegistryText> found = ReadMachineRegistryText(key, "InstallPath");
    if (!c.expected) {
      EXPECT_FALSE(found.has_value());
      continue;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->value, c.expected);
  }
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\TalvaneTest");
  HKEY wow = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &wow) == ERROR_SUCCESS) {
    RegDeleteTreeW(wow, L"TalvaneTest");
    RegCloseKey(wow);
  }
}

// A copy of the test window program under another name, started with a window class and title; ends
// it at the end.
class NamedProgram {
 public:
  NamedProgram(const std::string& exePath, const std::wstring& className, const std::wstring& title) {
    const fs::path source = fs::path(TALVANE_TEST_WINDOW);
    const fs::path target = ToHostPath(exePath);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << ec.message();
    std::wstring command = L"\"" + target.native() + L"\" \"" + className + L"\" \"" + title + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // On a loaded machine Wine has at times refused to start a program (ERROR_INTERNAL_ERROR, as
    // its reg.exe in the Linux suites): a start that failed is told and tried once more.
    for (int attempt = 0; attempt < 2 && !started_; ++attempt) {
      started_ = CreateProcessW(target.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                &process_) != 0;
      if (!started_) std::fprintf(stderr, "the test program did not start (error %lu)\n", GetLastError());
    }
    EXPECT_TRUE(started_);
  }
  ~NamedProgram() {
    if (!started_) return;
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, 5000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  int id() const { return static_cast<int>(process_.dwProcessId); }

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

// Waits (up to 20 s) until `seen` holds.
template <typename Seen>
bool Eventually(const Seen& seen) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (seen()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(WindowsProcesses, ToolhelpFindsTheLauncherWithItsFullImagePath) {
  const Sandbox box;
  const std::string launcher = box / "Game\\TCLS\\Client.exe";
  const NamedProgram running(launcher, L"TalvaneLauncherWindow", L"launcher");
  ASSERT_TRUE(Eventually([&] { return ProcessIdByName("client.exe") != 0; })) << "no Client.exe in the list";
  const int pid = ProcessIdByName("Client.exe");
  EXPECT_EQ(pid, running.id());
  bool listed = false;
  for (const ProcessRecord& p : ListProcesses(true)) {
    if (p.processId != pid) continue;
    listed = true;
    EXPECT_EQ(p.exeName, "Client.exe");
    EXPECT_TRUE(SameNameIgnoringCase(p.imagePath, launcher)) << p.imagePath;
  }
  EXPECT_TRUE(listed);
  EXPECT_TRUE(SameNameIgnoringCase(GameRootFromLauncherPath(ProcessImagePath(pid), "\\TCLS"), box / "Game"));
}

// The session's claim is held until the process ends: asked again while it is held, it is another's.
TEST(WindowsInstance, TheSessionsNameIsClaimedOnceAndHeldThen) {
  EXPECT_EQ(ClaimOnlyInstance(), InstanceClaim::Only);
  EXPECT_EQ(ClaimOnlyInstance(), InstanceClaim::AnotherRuns);
  // It is the mutex of the user's session, which every process of the session sees.
  HANDLE seen = OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\Talvane");
  EXPECT_NE(seen, nullptr);
  if (seen) CloseHandle(seen);
}

TEST(WindowsWindows, TheMatchClientsWindowIsSeenAndTheWrongOnesAreNot) {
  const Sandbox box;
  const NamedProgram client(box / "Game\\League of Legends.exe", L"RiotWindowClass", L"League of Legends (TM) Client");
  const NamedProgram other(box / "Other\\Other.exe", L"RiotWindowClass", L"League of Legends (TM) Client");
  ASSERT_TRUE(Eventually([] { return FindMatchClient() > 0; })) << "the match client's window was not seen";
  struct Case {
    const char* what;
    const char* exe;
    const char* className;
    const char* title;
    bool found;
  } cases[] = {
      {"all three criteria", "League of Legends.exe", "RiotWindowClass", "League of Legends (TM) Client", true},
      {"a part of the title", "league of legends.EXE", "RiotWindowClass", "(TM)", true},
      {"the wrong class", "League of Legends.exe", "OtherWindowClass", "League of Legends (TM) Client", false},
      {"the wrong title", "League of Legends.exe", "RiotWindowClass", "Patcher", false},
      {"the wrong executable", "Client.exe", "RiotWindowClass", "League of Legends (TM) Client", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int64_t window = FindWindowOfProcess(c.exe, c.className, c.title);
    EXPECT_EQ(window > 0, c.found) << window;
  }
}

}  // namespace
}  // namespace talvane
