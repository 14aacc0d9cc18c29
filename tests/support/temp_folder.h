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

}  // namespace talvane
