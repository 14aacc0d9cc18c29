/*
 * Converts text where the terminal meets the core. GBK texts become UTF-8 and are written raw to
 * standard output or error. UTF-8 arguments become GBK texts, or filesystem paths built from UTF-8
 * code units.
 */
#include "cli/terminal.h"

#include <cstdio>

#include "platform/path.h"
#include "text/encoding.h"

namespace talvane::cli {

void PrintText(std::string_view gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

void PrintError(std::string_view gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

std::string ArgText(std::string_view utf8) { return Utf8ToGbk(utf8); }

std::filesystem::path ArgPath(std::string_view utf8) { return std::u8string(utf8.begin(), utf8.end()); }

std::string ShownPath(std::string_view programPath) { return Path(programPath).Shown(); }

}  // namespace talvane::cli
