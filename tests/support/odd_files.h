#pragma once
// What a player's system, or someone else, can put where the program expects a regular file:
// each maker puts one such thing at a path. Reading any of them must fail at once and change
// nothing; none of them is a missing file. Which things a system can put there is its own:
// tests/support/<system>/odd_files.cpp.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace talvane::testing {

struct OddFile {
  std::string what;
  std::function<void(const std::filesystem::path&)> make;
};

// Every odd thing this system can put at a path.
std::vector<OddFile> OddFiles();

// What is at the path now, the link itself for a link: to prove it is still the odd thing it was
// made as.
inline std::filesystem::file_type EntryType(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::symlink_status(p, ec).type();
}

}  // namespace talvane::testing
