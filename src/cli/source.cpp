#include "cli/source.h"

#include "cli/terminal.h"
#include "platform/files.h"
#include "platform/http_get.h"

namespace talvane::cli {

std::string ReadSourceBytes(const std::string& source) {
  if (source.starts_with("http://") || source.starts_with("https://")) return HttpGetBytes(source);
  return ReadFileBytes(ArgText(source));
}

}  // namespace talvane::cli
