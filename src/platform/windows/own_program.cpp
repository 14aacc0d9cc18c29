#include "platform/own_program.h"

#include <windows.h>

#include <string>

#include "wide_text.h"

namespace talvane {

// The module's own path, as Toolhelp32's snapshot names the process (its exe file name).
std::string OwnExecutableName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return {};
    if (got < path.size()) {
      path.resize(got);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t cut = path.find_last_of(L"\\/");
  return GbkFromWide(cut == std::wstring::npos ? path : path.substr(cut + 1));
}

}  // namespace talvane
