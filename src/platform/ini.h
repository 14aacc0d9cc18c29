#pragma once
// INI profile values (lj.ini, pz.ini and the program's settings file), with the rules of the
// Windows profile functions that users' existing files rely on: section and key names match
// without ASCII letter case, values are raw GBK bytes with surrounding blanks and one pair of
// enclosing quotes dropped, and the first of two equal keys wins.

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/path.h"

namespace talvane {

// The value of `key` in `section`; the empty text when the file, section or key is missing. A file
// that is there but cannot be read (see ReadFileWhole) fails with the reason. The file's text ends
// at its first zero byte, as the profile functions read it.
Result<std::string> ReadIniValue(const Path& path, std::string_view section, std::string_view key);

// Sets one value, creating the file (its folder must exist) or the section as needed and keeping
// every other section, key and comment. The file is replaced atomically. Fails, and changes
// nothing, when the file cannot be read, when it holds a zero byte (a rewrite would lose every
// value behind it), when another process keeps the file's folder locked past the wait, or when the
// file cannot be written.
//
// `beforeWrite`, when given, is told the file's bytes before and after (both empty for a missing
// file's "before") while the lock is held, just before the file is replaced: a record of the change
// made then names exactly what the write replaced.
using IniWriteWitness = std::function<void(std::string_view before, std::string_view after)>;
Status WriteIniValue(const Path& path, std::string_view section, std::string_view key, std::string_view value,
                     const IniWriteWitness& beforeWrite = {});

}  // namespace talvane
