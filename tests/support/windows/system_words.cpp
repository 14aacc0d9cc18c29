#include "tests/support/system_words.h"

#include <windows.h>

namespace talvane::testing {

// The system's message in English without its closing full stop and line end, as a reason quotes
// it.
std::string MissingFolderWords() {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      ERROR_PATH_NOT_FOUND, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&text), 0, nullptr);
  std::string words = length > 0 && text ? std::string(text, length) : std::string();
  if (text) LocalFree(text);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.'))
    words.pop_back();
  return words;
}

// The system's own answer to deleting a folder as a file is a refused access, which would hide the
// cause: the program says it in words of its own.
std::string FolderInTheWayWords() { return "it is a folder, not a file"; }

}  // namespace talvane::testing
