#pragma once
// The one sandbox of every test: a fresh folder under the system's temporary folder, removed with
// everything in it at the end; and an environment variable set for a scope.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_path.h"

namespace talvane {

struct TempFolder {
  std::filesystem::path host;  // the Linux path
  std::string program;         // the same folder as a program path (GBK)

  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvane-test-XXXXXX").string();
    host = mkdtemp(pattern.data());
    program = FromHostPath(host);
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
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace talvane
