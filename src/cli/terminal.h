#pragma once
// The terminal is UTF-8; the core's texts are GBK. These convert at that edge.

#include <filesystem>
#include <string>
#include <string_view>

namespace talvane::cli {

// Writes a GBK text to standard output (or error) as UTF-8.
void PrintText(std::string_view gbk);
void PrintError(std::string_view gbk);

// A command-line argument (UTF-8) as a core text (GBK).
std::string ArgText(std::string_view utf8);

// A path that the command line names as the system does (packs import FILE, demo game-folder DIR),
// from its UTF-8. Narrow text is UTF-8 on both systems: on Windows a narrow std::filesystem::path
// would read it in the ANSI code page and lose every Chinese name. (A system path is shown again
// as Path::FromHost(path).Shown().)
std::filesystem::path ArgPath(std::string_view utf8);

// A program path (GBK, joined with '\') as the terminal shows it: the path it names in the
// system's own form, UTF-8 (Path::Shown). Every path a command prints goes through this.
std::string ShownPath(std::string_view programPath);

}  // namespace talvane::cli
