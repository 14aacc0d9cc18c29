#pragma once
// The terminal is UTF-8; the core's texts are GBK. These convert at that edge.

#include <string>
#include <string_view>

namespace talvane::cli {

// Writes a GBK text to standard output (or error) as UTF-8.
void PrintText(std::string_view gbk);
void PrintError(std::string_view gbk);

// A command-line argument (UTF-8) as a core text (GBK).
std::string ArgText(std::string_view utf8);

// A program path (GBK, joined with '\') as the terminal shows it: the Linux path it names, UTF-8,
// joined with '/'. Every path a command prints goes through this.
std::string ShownPath(std::string_view programPath);

}  // namespace talvane::cli
