#include "text/plain_name.h"

namespace talvane {

std::string PlainNameProblem(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name == "." || name == "..") return "names a folder, not a file";
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 0x80) {
      ++i;  // the second byte of a two-byte character is part of it, whatever its value
      continue;
    }
    if (c == '\r' || c == '\n') return "holds a line break";
    if (c < 0x20 || c == 0x7f) return "holds a control character";
    if (c == '\\' || c == '/') return "holds a path separator";
    if (c == ':') return "holds a drive or stream colon";
  }
  return {};
}

bool IsPlainName(std::string_view name) { return PlainNameProblem(name).empty(); }

}  // namespace talvane
