#include "heroes/hero_lookup.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "heroes/hero_fields.h"
#include "heroes/hero_roster.h"
#include "heroes/hero_views.h"
#include "text/marker_text.h"
#include "text/pinyin.h"

namespace talvane {
namespace {

std::string AsciiLower(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The characters of a GBK text, ASCII letters folded to lower case: a byte of 0x80 or above and
// the byte after it are one character, as the text functions read them.
std::vector<std::string_view> Characters(std::string_view text, std::string& folded) {
  folded = AsciiLower(text);
  std::vector<std::string_view> characters;
  const std::string_view all = folded;
  for (size_t i = 0; i < all.size();) {
    const size_t width = static_cast<unsigned char>(all[i]) >= 0x80 && i + 1 < all.size() ? 2 : 1;
    characters.push_back(all.substr(i, width));
    i += width;
  }
  return characters;
}

std::vector<NamedHero> EveryHero(HeroTable& table) {
  std::vector<NamedHero> heroes;
  HeroCursor cursor = table.Lock();
  cursor.First();
  const int count = cursor.RecordCount();
  for (int i = 1; i <= count; ++i) {
    cursor.GoTo(i);
    heroes.push_back({cursor.RecordNumber(), cursor.ReadText(kHeroKey), cursor.ReadText(kDisplayName)});
  }
  return heroes;
}

// The texts a hero is known by beside its key: its display name, its title and its name.
std::vector<std::string> NamesOf(const NamedHero& hero) {
  std::vector<std::string> names = {hero.displayName, HeroShortName(hero.displayName), HeroNamePart(hero.displayName)};
  std::erase_if(names, [](const std::string& name) { return name.empty(); });
  return names;
}

// The heroes that one rule picks.
template <typename Rule>
std::vector<NamedHero> Picked(const std::vector<NamedHero>& heroes, const Rule& rule) {
  std::vector<NamedHero> picked;
  std::copy_if(heroes.begin(), heroes.end(), std::back_inserter(picked), rule);
  return picked;
}

bool BeginsWith(std::string_view text, std::string_view start) {
  std::string foldedText, foldedStart;
  const std::vector<std::string_view> t = Characters(text, foldedText);
  const std::vector<std::string_view> s = Characters(start, foldedStart);
  return s.size() <= t.size() && std::equal(s.begin(), s.end(), t.begin());
}

}  // namespace

int EditDistance(std::string_view a, std::string_view b) {
  std::string foldedA, foldedB;
  const std::vector<std::string_view> x = Characters(a, foldedA);
  const std::vector<std::string_view> y = Characters(b, foldedB);
  // Three rows of the table: the one before the previous is for the swap of two neighbours.
  std::vector<int> before(y.size() + 1), previous(y.size() + 1), row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) previous[j] = static_cast<int>(j);
  for (size_t i = 1; i <= x.size(); ++i) {
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= y.size(); ++j) {
      const int replace = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, replace});
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1]) row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, previous);
    std::swap(previous, row);
  }
  return previous[y.size()];
}

bool HeroMatchesSearch(std::string_view key, std::string_view displayName, std::string_view text) {
  if (text.empty()) return false;
  if (FindLastText(displayName, text) != -1) return true;
  // A key is ASCII, so the bytes of a Chinese text never match inside one.
  if (AsciiLower(key).find(AsciiLower(text)) != std::string::npos) return true;
  // The "—" between title and name has no reading, so no spelling runs across it.
  return SpellsInPinyin(displayName, text);
}

HeroLookup LookUpHero(HeroTable& table, std::string_view text) {
  HeroLookup lookup;
  if (text.empty()) return lookup;
  const std::vector<NamedHero> heroes = EveryHero(table);
  // The key byte for byte: the first record with it, as every reader of the table finds it.
  for (const NamedHero& hero : heroes) {
    if (SameText(hero.key, text) != 0) continue;
    lookup.hero = hero;
    return lookup;
  }
  const auto keyIgnoringCase = [&](const NamedHero& h) { return SameTextIgnoringCase(h.key, text); };
  const auto byName = [&](const NamedHero& h) {
    const std::vector<std::string> names = NamesOf(h);
    return std::find(names.begin(), names.end(), text) != names.end();
  };
  for (std::vector<NamedHero> picked : {Picked(heroes, keyIgnoringCase), Picked(heroes, byName)}) {
    if (picked.empty()) continue;
    if (picked.size() == 1) {
      lookup.hero = picked.front();
    } else {
      lookup.several = true;
      lookup.others = std::move(picked);
    }
    return lookup;
  }

  std::string folded;
  const int length = static_cast<int>(Characters(text, folded).size());
  const int allowed = std::max(1, length / 3);
  // (begins with the text ? 0 : 1, edits, its place in the table) of each hero near enough.
  std::vector<std::tuple<int, int, size_t>> near;
  for (size_t i = 0; i < heroes.size(); ++i) {
    std::vector<std::string> known = NamesOf(heroes[i]);
    known.push_back(heroes[i].key);
    int bestStart = 1, bestEdits = allowed + 1;
    for (const std::string& name : known) {
      if (BeginsWith(name, text)) bestStart = 0;
      bestEdits = std::min(bestEdits, EditDistance(name, text));
    }
    if (bestStart == 0 || bestEdits <= allowed) near.emplace_back(bestStart, bestEdits, i);
  }
  std::sort(near.begin(), near.end());
  for (const auto& [start, edits, i] : near) {
    if (lookup.others.size() == kNearestHeroes) break;
    lookup.others.push_back(heroes[i]);
  }
  return lookup;
}

}  // namespace talvane
