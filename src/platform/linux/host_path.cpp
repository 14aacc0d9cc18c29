#include "platform/host_path.h"

#include <cstdlib>
#include <system_error>

#include "platform/environment.h"
#include "platform/path.h"
#include "text/encoding.h"

namespace talvane {
namespace fs = std::filesystem;

namespace {

bool IsDriveLetterPath(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' && ((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z') &&
         (p.size() == 2 || p[2] == '/');
}

// The entry of `folder` whose name matches `name` without case; empty when there is none. Entries are
// taken in name order so that the same folder always resolves the same way.
std::string FindEntryIgnoringCase(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  std::string best;
  for (; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (SameNameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = std::move(entry);
  }
  return best;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x += 0x20;
    if (y >= 'A' && y <= 'Z') y += 0x20;
    if (x != y) return false;
  }
  return true;
}

fs::path WinePrefix() {
  if (const std::string prefix = EnvironmentValue("WINEPREFIX"); !prefix.empty()) return prefix;
  const std::string home = EnvironmentValue("HOME");
  return fs::path(!home.empty() ? home : "/root") / ".wine";
}

namespace {

// `rest` (UTF-8, '/'-joined, relative) below `current`, each component that is missing under its
// exact name matched without case; the components past the first that exists under no spelling
// are kept as written.
fs::path ResolveBelow(fs::path current, std::string_view rest) {
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  std::error_code ec;
  // A path that exists as written needs no folder-by-folder look: every file the program made
  // itself, or read before, is found with one look-up instead of one per folder.
  if (rest.find("..") == std::string_view::npos) {
    fs::path whole = current.empty() ? fs::path(rest) : current / rest;
    if (fs::exists(fs::symlink_status(whole, ec))) return whole.lexically_normal();
  }

  bool resolving = true;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    std::string part(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    fs::path exact = current.empty() ? fs::path(part) : current / part;
    if (resolving && part != ".." && !fs::exists(fs::symlink_status(exact, ec))) {
      const fs::path folder = current.empty() ? fs::path(".") : current;
      const std::string match = FindEntryIgnoringCase(folder, part);
      if (match.empty()) {
        resolving = false;
      } else {
        exact = current.empty() ? fs::path(match) : current / match;
      }
    }
    current = std::move(exact);
  }
  return current;
}

// A program text as the Linux file system spells it: UTF-8, with '/' for '\'.
std::string HostSpelling(std::string_view programPath) {
  std::string p = GbkToUtf8(programPath);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

}  // namespace

fs::path ToHostPath(std::string_view programPath) {
  const std::string p = HostSpelling(programPath);
  fs::path start;
  std::string_view rest = p;
  if (IsDriveLetterPath(p)) {
    const char drive = static_cast<char>(p[0] | 0x20);
    start = WinePrefix() / "dosdevices" / std::string{drive, ':'};
    rest.remove_prefix(2);
  } else if (!p.empty() && p[0] == '/') {
    start = "/";
  }
  // Joined to an absolute rest, the drive or root would be dropped: "C:\tmp" is no "/tmp".
  return ResolveBelow(std::move(start), rest);
}

std::string FromHostPath(const fs::path& hostPath) { return Utf8ToGbk(hostPath.string()); }

}  // namespace talvane

// ---------------------------------------------------------------------------------------------
// Path: a program path mapped once.

namespace talvane {

Path::Path(std::string_view programPath) : host_(ToHostPath(programPath)) {}

Path Path::FromHost(fs::path host) {
  Path path;
  path.host_ = std::move(host);
  return path;
}

Path Path::operator/(std::string_view relative) const {
  if (empty()) return {};
  return FromHost(ResolveBelow(host_, HostSpelling(relative)));
}

Path Path::Parent() const { return FromHost(host_.has_relative_path() ? host_.parent_path() : fs::path()); }

std::string Path::FileName() const { return FromHostPath(host_.filename()); }

std::string Path::Shown() const { return host_.string(); }

std::string Path::Text() const { return FromHostPath(host_); }

}  // namespace talvane
