// Opening files and addresses on Windows: ShellExecuteW with the "open" verb, the path or address
// as one argument, never through a command string.
#include <windows.h>
// windows.h first: shellapi.h stands on its types.
#include <shellapi.h>

#include <filesystem>

#include "platform/host_path.h"
#include "platform/shell.h"
#include "platform/windows/wide_text.h"

namespace talvane {

namespace {

bool Open(const std::wstring& target, const wchar_t* folder) {
  // ShellExecuteW returns a value above 32 when it started something.
  const auto started =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, folder, SW_SHOWNORMAL));
  return started > 32;
}

}  // namespace

bool OpenInBrowser(std::string_view address) {
  if (address.empty()) return false;
  return Open(WideFromGbk(address), nullptr);
}

bool OpenWithShell(const Path& program) {
  if (program.empty()) return false;
  const std::filesystem::path& host = program.Host();
  if (GetFileAttributesW(host.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  // A program starts in its own folder, as the game's launcher expects.
  const std::wstring folder = host.parent_path().native();
  return Open(host.native(), folder.empty() ? nullptr : folder.c_str());
}

}  // namespace talvane
