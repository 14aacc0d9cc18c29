#include "cli/source.h"

#include <cstdio>

#include "cli/terminal.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "remote/remote_config.h"

namespace talvane::cli {

std::optional<std::string> ReadSource(const std::string& source) {
  if (source.starts_with("http://") || source.starts_with("https://")) {
    Result<std::string> page = HttpGetBytes(source);
    if (!page) {
      std::fprintf(stderr, "talvane-cli: %s: %s\n", source.c_str(), page.reason().c_str());
      return std::nullopt;
    }
    return std::move(page).value();
  }
  const std::string path = ArgText(source);
  Result<std::string> bytes = ReadFileWhole(path);
  if (!bytes) {
    std::fprintf(stderr, "talvane-cli: %s\n", bytes.reason().c_str());
    return std::nullopt;
  }
  if (bytes->empty() && !FileExists(path)) {
    std::fprintf(stderr, "talvane-cli: %s: no such file\n", source.c_str());
    return std::nullopt;
  }
  return std::move(bytes).value();
}

std::string StockSource::operator()() {
  if (source_.empty()) return {};
  const std::optional<std::string> page = ReadSource(source_);
  if (!page) {
    failed_ = true;
    return {};
  }
  return StockTextFromPage(PageTextFromBytes(*page));
}

}  // namespace talvane::cli
