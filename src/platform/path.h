#pragma once
// A path to a file or folder, resolved once.
//
// The program names its files as the game does: GBK texts joined with '\' ("D:\英雄联盟\Game\Logz").
// A Path is made from such a text and turned into the system's own form right then, once: on
// Windows the text becomes UTF-16 and names the file as it is; on Linux it maps to the file system
// the way Wine sees it ('\' and '/' both separate, a drive letter goes through the Wine prefix's
// dosdevices/, and a component missing under its exact name matches an entry that differs only in
// ASCII letter case). Every file operation then hands the system that form as it is, so a path
// used for several operations (an install: the free space, the download, its check, the rename)
// is mapped once, not at each call.
//
// A Path is a value: it holds no open file and notices no later change of the folders it crosses.
// A component that did not exist when the path was made is kept as written, and a file made under
// it later is made under that name.

#include <filesystem>
#include <string>
#include <string_view>

namespace talvane {

class Path {
 public:
  // The empty path, which names nothing: every file operation refuses it.
  Path() = default;
  // A program path (GBK, '\'-joined), resolved now. Implicit, so that a text names a file wherever
  // a Path is asked for; a caller that uses a path more than once keeps the Path instead.
  Path(std::string_view programPath);                                            // NOLINT(google-explicit-constructor)
  Path(const std::string& programPath) : Path(std::string_view(programPath)) {}  // NOLINT
  Path(const char* programPath) : Path(std::string_view(programPath)) {}         // NOLINT

  // A path the system named itself (a command's argument, a file the player picked, an entry read
  // from a folder): taken as it is, with no mapping. On Linux a '\' in it is part of a file name.
  static Path FromHost(std::filesystem::path host);

  bool empty() const { return host_.empty(); }

  // The path of `relative` (GBK, one or more components joined with '\') below this one; only the
  // new components are resolved. Below the empty path is the empty path: a file of a folder that is
  // not known is no file of the current folder.
  Path operator/(std::string_view relative) const;
  // The folder that holds this path; empty for a path of one component.
  Path Parent() const;
  // The last component as a program text (GBK).
  std::string FileName() const;

  // The path as messages and the log show it: the system's own form, in UTF-8
  // ("C:\英雄联盟\Game\ClientZips.txt" on Windows, "/home/…/Game/ClientZips.txt" on Linux).
  std::string Shown() const;
  // The same form as a program text (GBK): what the program stores when it keeps a path (lj.ini).
  std::string Text() const;
  // The system's form, for the system's calls.
  const std::filesystem::path& Host() const { return host_; }

  // The same system form, spelt alike: on Windows two spellings that differ only in letter case
  // name one file yet are not equal here.
  friend bool operator==(const Path& a, const Path& b) { return a.host_ == b.host_; }

 private:
  std::filesystem::path host_;
};

}  // namespace talvane
