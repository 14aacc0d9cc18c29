#pragma once
// How Chinese literals reach the core: the sources are UTF-8, the core's texts are GBK.
//
// GBK("电信高速下载地址") converts the literal once, the first time that line runs, and yields a
// reference to the stored GBK bytes; ASCII literals need no wrapping. Every Chinese text the core
// compares or builds goes through this one macro.

#include <string>

#include "text/encoding.h"

#define GBK(utf8_literal)                                                    \
  ([]() -> const std::string& {                                              \
    static const std::string converted = ::talvane::Utf8ToGbk(utf8_literal); \
    return converted;                                                        \
  }())
