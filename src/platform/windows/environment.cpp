#include "platform/environment.h"

#include <atomic>
#include <functional>
#include <map>

#include "platform/windows/wide_text.h"

namespace talvane {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

// Made once and kept for the whole process: a reader may hold a reference into it at any time.
std::atomic<const Variables*> gFrozen{nullptr};

// Names are matched without letter case, as the system does: keys are kept in upper case.
std::string Key(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

}  // namespace

// Values are UTF-8, as the Linux environment holds them.
std::string EnvironmentValue(std::string_view name) {
  if (const Variables* frozen = gFrozen.load(std::memory_order_acquire)) {
    const auto found = frozen->find(Key(name));
    return found == frozen->end() ? std::string() : found->second;
  }
  const std::wstring wideName = WideFromUtf8(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  value.resize(length < size ? length : 0);
  return Utf8FromWide(value);
}

void FreezeEnvironment() {
  if (gFrozen.load()) return;
  auto* copy = new Variables;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* entry = block; entry && *entry; entry += wcslen(entry) + 1) {
    const std::wstring_view text(entry);
    // Entries such as "=C:=C:\" name the drives' folders; their name begins with '='.
    const size_t eq = text.find(L'=', 1);
    if (eq == std::wstring_view::npos) continue;
    copy->emplace(Key(Utf8FromWide(text.substr(0, eq))), Utf8FromWide(text.substr(eq + 1)));
  }
  if (block) FreeEnvironmentStringsW(block);
  gFrozen.store(copy, std::memory_order_release);
}

}  // namespace talvane
