#pragma once
// The hero roster the demo site draws its heroes from: data/heroes.txt, UTF-8, one hero a line
// "key | display name | skin names | roles", skin names joined by "-", "#" starting a comment line.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talvane::demo {

struct RosterHero {
  std::string key;                 // the game's key, as in the hero table's field "英文名"
  std::string displayName;         // UTF-8
  std::vector<std::string> skins;  // UTF-8, skin 1 (the default) first
  std::string roles;               // UTF-8, as written
};

// The heroes of a roster text, in its order. Blank lines, comments and lines without a key are
// skipped; a hero without skin names gets one default skin.
std::vector<RosterHero> ParseRoster(std::string_view text);

// The roster file read whole; empty when it cannot be read.
std::vector<RosterHero> ReadRoster(const std::filesystem::path& file);

// The roster file to use when none is given: data/heroes.txt staged beside the executable, else
// the one in the source tree, else the tests' small roster of the source tree; empty when none
// exists.
std::filesystem::path DefaultRosterFile();

}  // namespace talvane::demo
