// Feeds the INI layer a profile file on disk: reads a few values, writes one, and holds the file to
// what a write promises: the value written reads back, and every other value reads as before. A
// write refused (a file holding a zero byte) leaves the file's bytes as they were.
// Input layout: the section, the key, the value and the file's bytes, separated by NUL bytes.
#include <array>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "tests/support/temp_folder.h"
#include "text/marker_text.h"

namespace {

using talvane::fuzz::Check;

const talvane::TempFolder& Folder() {
  static const talvane::TempFolder folder;
  return folder;
}

// A section or key name a profile file can hold as it is: not empty, no blank at either end, and
// none of the bytes that open a section, a comment or a value, or end a line.
bool PlainName(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.front() == '\t' || name.back() == '\t') {
    return false;
  }
  if (name.front() == ';' || name.front() == '#') return false;
  for (const char c : name) {
    if (c == '[' || c == ']' || c == '=' || c == '\r' || c == '\n' || c == '\0' || c == '\t') return false;
  }
  return true;
}

// A value that reads back as it was written: one line, no blank at either end, not in quotes.
bool PlainValue(std::string_view value) {
  for (const char c : value) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  if (!value.empty() &&
      (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' || value.back() == '\t')) {
    return false;
  }
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talvane;
  const auto parts = fuzz::NulSeparated(data, size, 4);
  const std::string section(parts[0]), key(parts[1]), value(parts[2]);
  const std::string path = Folder().File("lj.ini");
  Check(WriteFileWhole(path, parts[3]).ok());

  const std::array<std::string, 3> sections{section, "Main", "hero"};
  const std::array<std::string, 3> keys{key, "Path", "name"};
  std::string before[3][3];
  for (size_t s = 0; s < 3; ++s) {
    for (size_t k = 0; k < 3; ++k) {
      const Result<std::string> read = ReadIniValue(path, sections[s], keys[k]);
      Check(read.ok());
      before[s][k] = *read;
    }
  }
  if (!PlainName(section) || !PlainName(key) || !PlainValue(value)) return 0;
  if (!WriteIniValue(path, section, key, value)) {
    const Result<std::string> left = ReadFileWhole(path);
    Check(left.ok() && *left == parts[3]);
    return 0;
  }
  Check(parts[3].find('\0') == std::string_view::npos);

  for (size_t s = 0; s < 3; ++s) {
    for (size_t k = 0; k < 3; ++k) {
      const bool written = SameTextIgnoringCase(sections[s], section) && SameTextIgnoringCase(keys[k], key);
      const Result<std::string> read = ReadIniValue(path, sections[s], keys[k]);
      Check(read.ok());
      const std::string& after = *read;
      if (after != (written ? value : before[s][k])) {
        std::fprintf(stderr, "[%s] %s: \"%s\" became \"%s\"\n", sections[s].c_str(), keys[k].c_str(),
                     before[s][k].c_str(), after.c_str());
      }
      Check(after == (written ? value : before[s][k]));
    }
  }
  return 0;
}
