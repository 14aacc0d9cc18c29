#include "heroes/hero_views.h"

#include "heroes/hero_lookup.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"
#include "text/plain_name.h"

namespace talvane {
namespace {

template <typename Keep>
std::vector<HeroGridEntry> Collect(HeroTable& table, const Keep& keep) {
  std::vector<HeroGridEntry> entries;
  HeroCursor cursor = table.Lock();
  cursor.First();
  const int count = cursor.RecordCount();
  for (int i = 1; i <= count; ++i) {
    if (keep(cursor)) {
      const std::string displayName = cursor.ReadText(kDisplayName);
      entries.push_back({cursor.RecordNumber(), cursor.ReadText(kHeroKey), HeroShortName(displayName),
                         NumberAbove(cursor.ReadNumber(kAppliedSkin), 1)});
    }
    cursor.GoTo(i + 1);
  }
  return entries;
}

}  // namespace

std::vector<HeroGridEntry> AllHeroEntries(HeroTable& table) {
  return Collect(table, [](const HeroCursor&) { return true; });
}

// Every record is scanned: a fixed count of 126 would leave the later heroes out of every role.
std::vector<HeroGridEntry> RoleHeroEntries(HeroTable& table, HeroField role) {
  return Collect(table, [role](const HeroCursor& c) { return NumberIs(c.ReadNumber(role), 1); });
}

std::vector<HeroGridEntry> MatchingHeroEntries(HeroTable& table, std::string_view text) {
  return Collect(table, [text](const HeroCursor& c) {
    return HeroMatchesSearch(c.ReadText(kHeroKey), c.ReadText(kDisplayName), text);
  });
}

std::string HeroShortName(std::string_view displayName) {
  const std::vector<std::string> parts = SplitText(displayName, GBK("—"));
  return parts.empty() ? std::string() : parts.front();
}

Status CheckHeroKey(std::string_view key) {
  const std::string problem = PlainNameProblem(key);
  if (problem.empty()) return {};
  return Failure{JoinText("the hero key \"", GbkToUtf8(key), "\" is not a plain name: it ", problem)};
}

Result<std::string> HeroIconPath(std::string_view programDir, std::string_view key) {
  if (Status plain = CheckHeroKey(key); !plain) return plain.failure();
  return JoinText(programDir, "\\t\\", key, "_Square_0.jpg");
}

const std::string& HeroSearchPrompt() { return GBK("搜索英雄"); }

bool IsEmptyHeroSearch(std::string_view text) { return text.empty() || SameText(text, HeroSearchPrompt()) == 0; }

}  // namespace talvane
