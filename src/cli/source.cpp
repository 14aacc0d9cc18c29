#include "cli/source.h"

#include <cstdio>

#include "cli/terminal.h"
#include "platform/files.h"
#include "platform/http_get.h"

namespace talvane::cli {

std::string ReadSourceBytes(const std::string& source) {
  if (source.starts_with("http://") || source.starts_with("https://")) {
    Result<std::string> page = HttpGetBytes(source);
    if (!page) std::fprintf(stderr, "talvane-cli: %s: %s\n", source.c_str(), page.reason().c_str());
    return std::move(page).value_or(std::string());
  }
  return ReadFileBytes(ArgText(source));
}

}  // namespace talvane::cli
