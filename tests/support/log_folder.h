#pragma once
// A log of a test's own: the log's folder points into a fresh temporary folder for the scope (child
// processes started meanwhile inherit it), and the lines written there can be read back. Each system
// finds its log through its own variable: Linux in $XDG_STATE_HOME/talvane, Windows in
// %LOCALAPPDATA%\Talvane (whose file system finds it as talvane too); each ignores the other's.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace talvane::testing {

class LogFolder {
 public:
  LogFolder()
      : linuxEnv_("XDG_STATE_HOME", (folder_.host / "state").string()),
        windowsEnv_("LOCALAPPDATA", (folder_.host / "state").string()) {}

  std::filesystem::path logFile() const { return folder_.host / "state" / "talvane" / "talvane.log"; }
  std::filesystem::path oldLogFile() const { return folder_.host / "state" / "talvane" / "talvane.log.1"; }

  // The whole text of the log, the older file first.
  std::string Text() const { return Read(oldLogFile()) + Read(logFile()); }

  // The lines of the log, the older file first, without their line breaks.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string text = Text();
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start));  // a line without its break
    return lines;
  }

  // Whether some line holds every one of the parts.
  bool HasLineWith(const std::vector<std::string>& parts) const {
    for (const std::string& line : Lines()) {
      bool all = true;
      for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
      if (all) return true;
    }
    return false;
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  TempFolder folder_;
  ScopedEnv linuxEnv_;
  ScopedEnv windowsEnv_;
};

}  // namespace talvane::testing
