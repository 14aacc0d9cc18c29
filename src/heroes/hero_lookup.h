#pragma once
// Finding a hero by what a player types for it (talvane-cli's KEY): its key in any letter case
// ("annie" for Annie), its name or its title ("安妮", "黑暗之女"), or its whole display name
// ("黑暗之女—安妮"); and, for a text that names no hero, the heroes whose key or names come nearest
// to it, for a "did you mean". And the rule of the hero search, which the window's search box and
// talvane-cli's heroes find share.

#include <string>
#include <string_view>
#include <vector>

#include "heroes/hero_table.h"

namespace talvane {

struct NamedHero {
  int record = 0;           // the hero's record number in the table
  std::string key;          // field "英文名", as the table holds it
  std::string displayName;  // field DisplayName (GBK)
  bool operator==(const NamedHero&) const = default;
};

struct HeroLookup {
  NamedHero hero;  // record 0 when the text names no hero, or more than one
  // When the text names no hero: the nearest ones, nearest first, at most kNearestHeroes. When it
  // names several (two heroes sharing a name): each of them, in record order.
  std::vector<NamedHero> others;
  bool several = false;  // the text names more than one hero
};

inline constexpr size_t kNearestHeroes = 3;

// In this order, the first rule that some record meets decides: the key byte for byte (the first
// record with it, as FindHeroRecord); the key with ASCII letter case ignored; the whole display
// name, or its part before or after "—". Texts are GBK.
//
// The nearest heroes of a text that names none are those whose key (case ignored), name or title
// begins with the text, or lies within a few edits of it (a third of the text's characters, at
// least one; a swap of two neighbours is one edit); those that begin with it come first, then by
// the fewest edits, then in record order.
HeroLookup LookUpHero(HeroTable& table, std::string_view text);

// The number of edits (a character put in, taken out, replaced, or two neighbours swapped) that
// turn one text into the other, counted in characters (a GBK two-byte character is one) with ASCII
// letter case ignored.
int EditDistance(std::string_view a, std::string_view b);

// Whether the search text `text` finds the hero with this key and display name (GBK): the display
// name holds the text (letter case counting, as the names are written: "黑暗之女", "安妮"); the key
// holds it with ASCII letter case ignored ("annie", "ANN"); or the text spells in pinyin the
// title, the name or a run of their characters, in whole syllables, initials or both ("anni",
// "an", "heianzhinv", "hazn"), as text/pinyin.h reads it.
bool HeroMatchesSearch(std::string_view key, std::string_view displayName, std::string_view text);

}  // namespace talvane
