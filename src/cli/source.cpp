#include "cli/source.h"

#include <cstdio>

#include "cli/folders.h"
#include "cli/terminal.h"
#include "platform/files.h"
#include "platform/http_get.h"
#include "remote/remote_config.h"
#include "settings/settings.h"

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
  // An empty read is checked against the file's existence, so a missing file is reported rather
  // than taken as an empty page.
  if (bytes->empty() && !FileExists(path)) {
    std::fprintf(stderr, "talvane-cli: %s: no such file\n", source.c_str());
    return std::nullopt;
  }
  return std::move(bytes).value();
}

std::string ConfigSourceOf(const Options& options) {
  if (const auto given = options.Last("--config")) return *given;
  return Utf8(LoadSettings(ProgramDirOf(options)).remotePage);
}

SourceArgument ConfigSourceArgument(const Options& options) {
  const Args& p = options.positional();
  // Two positionals, or a positional SOURCE together with --config, name more than one page and
  // are refused.
  if (p.size() > 1 || (p.size() == 1 && options.Has("--config"))) return {"", "give one page address or file"};
  const std::string source = p.empty() ? ConfigSourceOf(options) : p.front();
  if (source.empty()) return {"", kNoConfigSourceArgument};
  return {source, ""};
}

std::string StockSource::operator()() {
  // An empty source gives an empty list without marking failure; only an unreadable page sets
  // failed_.
  if (source_.empty()) return {};
  const std::optional<std::string> page = ReadSource(source_);
  if (!page) {
    failed_ = true;
    return {};
  }
  return StockTextFromPage(PageTextFromBytes(*page));
}

}  // namespace talvane::cli
