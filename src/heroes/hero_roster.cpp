#include "heroes/hero_roster.h"

#include <set>

#include "heroes/hero_fields.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = s.find(separator, start);
    parts.push_back(Trim(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool IsKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

// UTF-8 that GBK cannot hold would reach the table as '?'.
bool ConvertsWhole(std::string_view utf8, std::string& gbk) {
  gbk = Utf8ToGbk(utf8);
  return GbkToUtf8(gbk) == utf8;
}

}  // namespace

std::string HeroNamePart(std::string_view displayName) {
  const int dash = FindText(displayName, GBK("—"));
  if (dash < 0) return std::string(displayName);
  return std::string(displayName.substr(static_cast<size_t>(dash) - 1 + GBK("—").size()));
}

Roster ParseRoster(std::string_view utf8Source) {
  Roster roster;
  std::set<std::string, std::less<>> keys;
  int lineNumber = 0;
  for (std::string_view line : Split(utf8Source, '\n')) {
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    auto fail = [&](std::string_view why) {
      roster.errors.push_back("line " + std::to_string(lineNumber) + ": " + std::string(why));
    };
    const auto columns = Split(line, '|');
    if (columns.size() != 4) {
      fail("expected 4 columns separated by '|'");
      continue;
    }
    RosterHero hero;
    hero.key = std::string(columns[0]);
    if (!IsKey(hero.key)) {
      fail("the key must be ASCII letters and digits");
      continue;
    }
    if (!keys.insert(hero.key).second) {
      fail("the key " + hero.key + " appears twice");
      continue;
    }
    if (!ConvertsWhole(columns[1], hero.displayName) || !ConvertsWhole(columns[2], hero.skinNames)) {
      fail("a text holds a character that GBK lacks");
      continue;
    }
    const int dash = FindText(hero.displayName, GBK("—"));
    if (dash <= 1 || HeroNamePart(hero.displayName).empty()) {
      fail("the display name must be a title and a name joined by \"\xE2\x80\x94\"");
      continue;
    }
    bool skinsSound = !hero.skinNames.empty();
    for (const std::string& skin : SplitText(hero.skinNames, "-")) skinsSound = skinsSound && !skin.empty();
    if (!skinsSound || hero.skinNames.back() == '-') {
      fail("the skin names must be non-empty names joined by \"-\"");
      continue;
    }
    int roleCount = 0;
    bool rolesSound = true;
    for (std::string_view word : Split(columns[3], ',')) {
      size_t i = 0;
      while (i < kHeroRoles.size() && kHeroRoles[i].word != word) ++i;
      if (i == kHeroRoles.size() || hero.roles[i]) {
        rolesSound = false;
        break;
      }
      hero.roles[i] = true;
      ++roleCount;
    }
    if (!rolesSound || roleCount < 1 || roleCount > 2) {
      fail("the roles must be one or two of fighter, mage, assassin, tank, marksman, support");
      continue;
    }
    roster.heroes.push_back(std::move(hero));
  }
  return roster;
}

bool BuildHeroDatabase(const std::vector<RosterHero>& heroes, std::string_view path, std::string_view password) {
  std::vector<std::vector<FieldValue>> records;
  records.reserve(heroes.size());
  for (const RosterHero& hero : heroes) {
    std::vector<FieldValue> record(kHeroFieldCount);
    record[kHeroKey - 1].text = hero.key;
    record[kDisplayName - 1].text = hero.displayName;
    record[kSkinNames - 1].text = hero.skinNames;
    record[kAppliedSkin - 1].number = 1;
    for (size_t i = 0; i < kHeroRoles.size(); ++i) {
      record[kHeroRoles[i].field - 1].number = hero.roles[i] ? 1 : 0;
    }
    record[kAppliedIndex - 1].number = 0;
    records.push_back(std::move(record));
  }
  return CreateRecordDatabase(path, password, kHeroTableName, HeroFieldSpecs(), records);
}

}  // namespace talvane
