#pragma once
// The one sandbox of every test: a fresh folder under the system's temporary folder, removed with
// everything in it at the end; and an environment variable set for a scope.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_path.h"
#include "platform/path.h"
#include "tests/support/system_env.h"

namespace talvane {

struct TempFolder {
  std::filesystem::path host;  // the system's path
  std::string program;         // the same folder as a program path (GBK)

  // A name no folder there has yet: create_directory makes it only when it is new, as mkdtemp does.
  TempFolder() {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random(seed());
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
      std::string name = "talvane-test-";
      for (int i = 0; i < 8; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
      if (std::filesystem::create_directory(temp / name)) {
        host = temp / name;
        break;
      }
    }
    program = Path::FromHost(host).Text();
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(host, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The program path of a file or folder directly inside.
  std::string File(std::string_view name) const { return program + "\\" + std::string(name); }
};

// The names of what a folder holds, hidden files included, in name order: what a test expects to
// find left (or not) after an operation.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name), old_(SystemEnv(name)) {
    SetSystemEnv(name, value);
  }
  ~ScopedEnv() { SetSystemEnv(name_, old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A host path from UTF-8 and back. A narrow string is the ANSI code page's on Windows, not UTF-8,
// so a name like "英雄联盟" goes through char8_t to reach the folder, and to reach a program's
// command line or a message it is compared with.
inline std::filesystem::path HostFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8Of(const std::filesystem::path& host) {
  const std::u8string text = host.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace talvane
