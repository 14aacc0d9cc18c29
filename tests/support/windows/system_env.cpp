/*
 * Reads and sets this process's environment variables through the wide Windows calls, converting
 * names and values between UTF-8 and UTF-16 at each call, so that a program a test starts sees
 * what it set.
 */
#include "tests/support/system_env.h"

#include <windows.h>

// The program reads its variables through GetEnvironmentVariableW, and a process it starts
// inherits the same block: the C library's copy (getenv, _putenv) is neither.

namespace talvane {
namespace {

std::wstring Wide(const std::string& utf8) {
  // The first call only measures; an empty input gives size 0 and an empty result.
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace

std::optional<std::string> SystemEnv(const char* name) {
  const std::wstring wideName = Wide(name);
  // With no buffer the call gives the length including the terminator, or 0 when the variable is
  // absent.
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  // The second call gives the length without the terminator; a value grown between the two calls
  // leaves it at least size, and the result is then empty.
  value.resize(length < size ? length : 0);
  return Utf8(value);
}

void SetSystemEnv(const char* name, const std::optional<std::string>& value) {
  const std::wstring wideName = Wide(name);
  // A null value removes the variable.
  SetEnvironmentVariableW(wideName.c_str(), value ? Wide(*value).c_str() : nullptr);
}

}  // namespace talvane
