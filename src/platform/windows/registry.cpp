// HKEY_LOCAL_MACHINE on Windows, through RegGetValueW: the 32-bit view (where a 32-bit program
// such as the game's installer writes, Wow6432Node on 64-bit Windows) first, then the 64-bit one.
#include "platform/registry.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace talvane {
namespace {

// The key is opened in the view asked for (KEY_WOW64_32KEY or KEY_WOW64_64KEY), and the value read
// from it: RegGetValueW's own view flags are not honoured everywhere.
std::optional<std::wstring> ReadView(const std::wstring& keyPath, const std::wstring& name, REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // A REG_EXPAND_SZ value comes expanded under RRF_RT_REG_SZ; asking for that type too would need
  // RRF_NOEXPAND, which leaves it unexpanded.
  const DWORD flags = RRF_RT_REG_SZ;
  DWORD bytes = 0;
  std::optional<std::wstring> value;
  if (RegGetValueW(key, nullptr, name.c_str(), flags, nullptr, nullptr, &bytes) == ERROR_SUCCESS) {
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(key, nullptr, name.c_str(), flags, nullptr, text.data(), &bytes) == ERROR_SUCCESS) {
      text.resize(wcsnlen(text.c_str(), text.size()));
      value = std::move(text);
    }
  }
  RegCloseKey(key);
  return value;
}

}  // namespace

std::optional<RegistryText> ReadMachineRegistryText(std::string_view keyPath, std::string_view valueName) {
  const std::wstring key = WideFromGbk(keyPath);
  const std::wstring name = WideFromGbk(valueName);
  for (const REGSAM view : {REGSAM{KEY_WOW64_32KEY}, REGSAM{KEY_WOW64_64KEY}}) {
    const std::optional<std::wstring> value = ReadView(key, name, view);
    if (value && !value->empty()) return RegistryText{GbkFromWide(*value), {}};
  }
  return std::nullopt;
}

// The system's own registry is the player's; game managers keep no prefixes of their own here.
std::optional<RegistryText> ReadMachineRegistryText(std::string_view keyPath, std::string_view valueName,
                                                    PrefixTurn turn) {
  if (turn != PrefixTurn::PlayersOwn) return std::nullopt;
  return ReadMachineRegistryText(keyPath, valueName);
}

std::optional<RegistryText> ReadPrefixRegistryText(const std::filesystem::path&, std::string_view, std::string_view) {
  return std::nullopt;
}

// No Wine prefixes on Windows: the system's own registry is the only one.
std::vector<std::filesystem::path> WinePrefixesToSearch() { return {}; }
std::vector<std::filesystem::path> WinePrefixesToSearch(PrefixTurn) { return {}; }

}  // namespace talvane
