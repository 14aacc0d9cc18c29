#include "platform/ini.h"

// The header carries its template bodies only where SI_IMPLEMENTATION is defined; this is that file.
#define SI_IMPLEMENTATION
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <mutex>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

// The file's text as it is to be parsed: its bytes up to the first zero byte.
Result<std::string> IniText(const Path& path) {
  Result<std::string> bytes = ReadFileWhole(path);
  if (!bytes) return bytes;
  std::string text = std::move(bytes).value();
  if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  return text;
}

// Every copy of a key is kept, so that the first can win when read, and so that a write leaves the
// copies of the other keys as they are.
Status Load(std::string_view text, CSimpleIniA& ini) {
  ini.SetUnicode(false);
  ini.SetMultiKey(true);
  ini.SetSpaces(false);
  if (text.empty()) return {};
  if (ini.LoadData(text.data(), text.size()) < 0) return Failure{"cannot parse the settings text"};
  return {};
}

// The profile functions drop one pair of matching quotes around a value.
std::string Unquote(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

Result<std::string> ReadIniValue(const Path& path, std::string_view section, std::string_view key) {
  const Result<std::string> text = IniText(path);
  if (!text) return text.failure();
  CSimpleIniA ini;
  if (Status loaded = Load(*text, ini); !loaded) return Failure{path.Shown() + ": " + loaded.reason()};
  const char* value = ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
  return value ? Unquote(value) : std::string();
}

Status WriteIniValue(const Path& path, std::string_view section, std::string_view key, std::string_view value,
                     const IniWriteWitness& beforeWrite) {
  // A write reads the whole file and replaces it: writers of one file, in this process or another,
  // take turns, or one would put back what it read over another's value. Threads queue on the
  // mutex, processes on the lock of the file's folder.
  static std::mutex writers;
  const std::lock_guard<std::mutex> turn(writers);
  const FileLock folder(FileLock::FolderOf{path});
  if (folder.busy()) return folder.BusyFailure();
  Result<std::string> bytes = ReadFileWhole(path);
  if (!bytes) return bytes.failure();
  // The text ends at a zero byte: written back, the file would lose every value behind it.
  if (bytes->find('\0') != std::string::npos) {
    return Failure{path.Shown() + " holds a zero byte; it is left as it is"};
  }
  CSimpleIniA ini;
  if (Status loaded = Load(*bytes, ini); !loaded) return Failure{path.Shown() + ": " + loaded.reason()};
  const std::string sectionName(section);
  // The written key folds its copies into one entry that keeps the first copy's place; it keeps the
  // first copy's spelling too, as the file's own names stay as they are.
  std::string keyName(key);
  CSimpleIniA::TNamesDepend stored;
  ini.GetAllKeys(sectionName.c_str(), stored);
  stored.sort(CSimpleIniA::Entry::LoadOrder());
  for (const CSimpleIniA::Entry& entry : stored) {
    if (SameTextIgnoringCase(entry.pItem, key)) {
      keyName = entry.pItem;
      break;
    }
  }
  if (ini.SetValue(sectionName.c_str(), keyName.c_str(), std::string(value).c_str(), nullptr, true) < 0) {
    return Failure{"cannot set the value in " + path.Shown()};
  }
  std::string saved;
  if (ini.Save(saved) < 0) return Failure{"cannot set the value in " + path.Shown()};
  // Profile files keep Windows line ends. The library ends its lines with the system's own ("\n",
  // or "\r\n" on Windows): a line end that has its CR already gets no second one, which the next
  // read would take for a blank line of its own.
  std::string crlf;
  crlf.reserve(saved.size() + saved.size() / 16);
  for (char c : saved) {
    if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf.push_back('\r');
    crlf.push_back(c);
  }
  if (beforeWrite) beforeWrite(*bytes, crlf);
  return WriteFileWhole(path, crlf);
}

}  // namespace talvane
