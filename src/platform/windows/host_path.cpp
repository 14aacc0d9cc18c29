#include "platform/host_path.h"

#include "platform/path.h"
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

// ---------------------------------------------------------------------------------------------
// Path: the text becomes UTF-16 once, with the system's own separator.

namespace talvane {

Path::Path(std::string_view programPath) : host_(fs::path(WideFromGbk(programPath)).make_preferred()) {}

Path Path::FromHost(fs::path host) {
  Path path;
  path.host_ = std::move(host.make_preferred());
  return path;
}

Path Path::operator/(std::string_view relative) const {
  if (empty()) return {};
  std::wstring rest = WideFromGbk(relative);
  while (!rest.empty() && (rest.front() == L'\\' || rest.front() == L'/')) rest.erase(0, 1);
  return FromHost(host_ / rest);
}

Path Path::Parent() const { return FromHost(host_.has_relative_path() ? host_.parent_path() : fs::path()); }

std::string Path::FileName() const { return GbkFromWide(host_.filename().native()); }

std::string Path::Shown() const { return Utf8FromWide(host_.native()); }

std::string Path::Text() const { return GbkFromWide(host_.native()); }

}  // namespace talvane
