#pragma once
// The texts of the wide-character API: a program path (GBK) becomes UTF-16 once, at the call,
// and what the system hands back becomes GBK again (or UTF-8 for a reason or the log).

#include <windows.h>

#include <string>
#include <string_view>

namespace talvane {

// GBK (code page 936) and UTF-16.
std::wstring WideFromGbk(std::string_view gbk);
std::string GbkFromWide(std::wstring_view wide);

// UTF-8 and UTF-16.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// The system's words for an error code, as UTF-8 without the line break it ends with.
std::string SystemMessage(DWORD error);

}  // namespace talvane
