/*
 * Reads roster text line by line into heroes. Split and Trim cut each line at "|" into key, name,
 * skins and roles, and the skins field is split again at "-". ReadRoster loads a whole file for
 * ParseRoster, and DefaultRosterFile returns the first candidate path that exists.
 */
#include "roster.h"

#include <fstream>
#include <sstream>

#include "platform/program_dir.h"

namespace talvane::demo {
namespace {

std::string Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Empty parts are kept, so field positions stay fixed: "k||a-b" gives "k", "" and "a-b", each
// trimmed.
std::vector<std::string> Split(std::string_view s, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = s.find(separator, start);
    parts.push_back(Trim(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

std::vector<RosterHero> ParseRoster(std::string_view text) {
  // Drops a UTF-8 byte-order mark so that it does not become part of the first key.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<RosterHero> heroes;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.starts_with('#')) continue;
    std::vector<std::string> fields = Split(trimmed, '|');
    // Pads short lines with empty fields and drops any fields past the fourth; "k|Name" yields
    // empty skins and roles.
    fields.resize(4);
    if (fields[0].empty()) continue;
    RosterHero hero{fields[0], fields[1], {}, fields[3]};
    if (hero.displayName.empty()) hero.displayName = hero.key;
    // Empty skin names, from doubled or trailing "-", are skipped.
    for (std::string& skin : Split(fields[2], '-')) {
      if (!skin.empty()) hero.skins.push_back(std::move(skin));
    }
    if (hero.skins.empty()) hero.skins.push_back("默认皮肤");
    heroes.push_back(std::move(hero));
  }
  return heroes;
}

std::vector<RosterHero> ReadRoster(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return ParseRoster(text.str());
}

std::filesystem::path DefaultRosterFile() {
  const std::filesystem::path candidates[] = {
      ExecutableFolder() / "data" / "heroes.txt",
      ExecutableFolder() / "heroes.txt",
      std::filesystem::path(TALVANE_SOURCE_DIR) / "data" / "heroes.txt",
      // The tests' small roster keeps the site usable from a source tree without the full one.
      std::filesystem::path(TALVANE_SOURCE_DIR) / "tests" / "demo" / "heroes.txt",
  };
  for (const auto& c : candidates) {
    std::error_code ec;
    // The error_code form makes a candidate that cannot be checked count as absent instead of
    // throwing.
    if (std::filesystem::is_regular_file(c, ec)) return c;
  }
  return {};
}

}  // namespace talvane::demo
