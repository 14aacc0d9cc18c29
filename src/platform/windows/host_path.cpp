#include "platform/host_path.h"

#include "platform/windows/wide_text.h"

// On Windows a program path is native: it becomes UTF-16 once and names the file as it is; the
// file system itself matches names without letter case.

namespace talvane {
namespace fs = std::filesystem;

// A Windows program has no Wine prefix of its own, under Wine too: its paths are the system's.
fs::path WinePrefix() { return {}; }

fs::path ToHostPath(std::string_view programPath) { return fs::path(WideFromGbk(programPath)); }

std::string FromHostPath(const fs::path& hostPath) { return GbkFromWide(hostPath.native()); }

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace talvane
