// HKEY_LOCAL_MACHINE on Windows, through RegGetValueW: the 32-bit view (where a 32-bit program
// such as the game's installer writes, Wow6432Node on 64-bit Windows) first, then the 64-bit one.
#include <windows.h>

#include "platform/registry.h"
#include "platform/windows/wide_text.h"

namespace talvane {
namespace {

std::optional<std::wstring> ReadView(const std::wstring& key, const std::wstring& name, DWORD view) {
  DWORD bytes = 0;
  const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | view;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), flags, nullptr, value.data(), &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

}  // namespace

std::optional<RegistryText> ReadMachineRegistryText(std::string_view keyPath, std::string_view valueName) {
  const std::wstring key = WideFromGbk(keyPath);
  const std::wstring name = WideFromGbk(valueName);
  for (const DWORD view : {DWORD{RRF_SUBKEY_WOW6432KEY}, DWORD{RRF_SUBKEY_WOW6464KEY}}) {
    const std::optional<std::wstring> value = ReadView(key, name, view);
    if (value && !value->empty()) return RegistryText{GbkFromWide(*value), {}};
  }
  return std::nullopt;
}

// No Wine prefixes on Windows: the system's own registry is the only one.
std::vector<std::filesystem::path> WinePrefixesToSearch() { return {}; }

}  // namespace talvane
