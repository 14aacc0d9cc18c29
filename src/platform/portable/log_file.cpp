// The log's lines, the same on every system: their form, the size they rotate at, and the URLs
// shown without what may be secret. The system finds the folder and appends under its lock.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/log.h"
#include "platform/portable/system_parts.h"
#include "platform/testing/log.h"
#include "text/encoding.h"

namespace talvane {
namespace {

std::atomic<std::int64_t> gSizeLimit{std::int64_t{1} << 20};

// "2026-12-15T19:45:39Z talvane-cli[4242] " and the text as one line of whole UTF-8.
std::string FormatLine(std::string_view text) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string line = stamp;
  line += ' ';
  line += ProgramName();
  line += '[' + std::to_string(ProcessId()) + "] ";
  for (const char32_t c : Utf8CodePoints(text)) AppendUtf8(line, c == U'\r' || c == U'\n' ? U' ' : c);
  line += '\n';
  return line;
}

}  // namespace

void SetLogSizeLimit(std::int64_t bytes) { gSizeLimit.store(bytes); }

void LogLine(std::string_view utf8) {
  const std::filesystem::path folder = LogFolder();
  if (folder.empty()) return;
  const std::string line = FormatLine(utf8);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  AppendToLog(folder, line, gSizeLimit.load());
}

std::string LoggedUrl(std::string_view url) {
  std::string out(url);
  const size_t scheme = out.find("://");
  const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t hostEnd = out.find_first_of("/?#", hostStart);
  const size_t at = out.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
  if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
  if (const size_t rest = out.find_first_of("?#"); rest != std::string::npos) {
    out.resize(rest);
    out += "?...";
  }
  return out;
}

}  // namespace talvane
