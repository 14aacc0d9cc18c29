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

// Every copy of a key is kept, so that the first can win when read, and so that a write leaves the
// copies of the other keys as they are.
bool Load(std::string_view path, CSimpleIniA& ini) {
  ini.SetUnicode(false);
  ini.SetMultiKey(true);
  ini.SetSpaces(false);
  const std::string bytes = ReadFileText(path);
  if (bytes.empty()) return true;
  return ini.LoadData(bytes) >= 0;
}

// The profile functions drop one pair of matching quotes around a value.
std::string Unquote(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::string ReadIniValue(std::string_view path, std::string_view section, std::string_view key) {
  CSimpleIniA ini;
  if (!Load(path, ini)) return {};
  const char* value = ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
  return value ? Unquote(value) : std::string();
}

bool WriteIniValue(std::string_view path, std::string_view section, std::string_view key, std::string_view value) {
  // A write reads the whole file and replaces it: writers of one file, in this process or another,
  // take turns, or one would put back what it read over another's value. Threads queue on the
  // mutex, processes on the lock of the file's folder.
  static std::mutex writers;
  const std::lock_guard<std::mutex> turn(writers);
  const FileLock folder(FileLock::FolderOf{path});
  CSimpleIniA ini;
  if (!Load(path, ini)) return false;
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
    return false;
  }
  std::string saved;
  if (ini.Save(saved) < 0) return false;
  // Profile files keep Windows line ends.
  std::string crlf;
  crlf.reserve(saved.size() + saved.size() / 16);
  for (char c : saved) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  return WriteFileWhole(path, crlf).ok();
}

}  // namespace talvane
