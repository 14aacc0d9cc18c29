#include "heroes/skin_choice.h"

#include <algorithm>
#include <charconv>

#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "platform/host_path.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

// The number a pz.ini value starts with (spaces before it skipped), 0 when it starts with none.
int LeadingNumber(std::string_view value) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  int number = 0;
  std::from_chars(value.data(), value.data() + value.size(), number);
  return number;
}

}  // namespace

int FindHeroRecord(HeroTable& table, std::string_view key) {
  HeroCursor cursor = table.Lock();
  const int count = cursor.RecordCount();
  for (int i = 1; i <= count; ++i) {
    cursor.GoTo(i);
    if (SameText(cursor.ReadText(kHeroKey), key) == 0) return i;
  }
  return 0;
}

SkinApplied ApplySkinChoice(HeroTable& table, std::string_view programDir, std::string_view gameRoot, int record,
                            std::string_view key, int pickedSkin) {
  // Without a pick the hero's pz.ini value is applied again, else the default skin; a value that
  // is no skin number counts as the default skin.
  SkinApplied applied;
  const std::string before = ReadAppliedSkinValue(programDir, key);
  if (!before.empty()) applied.previousMark = LeadingNumber(before);
  applied.skin = pickedSkin != 0 ? pickedSkin : before.empty() ? 1 : std::max(applied.previousMark, 1);
  {
    HeroCursor cursor = table.Lock();
    cursor.GoTo(record);
    cursor.SetAppliedSkin(applied.skin);
  }
  if (!WriteAppliedSkinValue(programDir, key, applied.skin)) {
    applied.written = Failure{"cannot write the hero's line in " + ToHostPath(AppliedSkinsPath(programDir)).string()};
  }
  if (Status removed = RemoveModLine("Logz\\he", gameRoot); !removed && applied.written) applied.written = removed;
  return applied;
}

void ResetAllAppliedSkins(HeroTable& table) {
  HeroCursor cursor = table.Lock();
  cursor.First();
  const int count = cursor.RecordCount();
  for (int i = 1; i <= count; ++i) {
    cursor.SetAppliedSkin(1);
    cursor.Skip(1);
  }
}

Status ClearSkinFiles(std::string_view programDir, std::string_view gameRoot,
                      const std::function<std::string()>& fetchStockText) {
  const bool deleted = DeleteAppliedSkins(programDir);
  const Status restored = RestoreStockMountList(gameRoot, fetchStockText);
  if (!restored) return restored;
  if (!deleted) return Failure{"cannot delete " + ToHostPath(AppliedSkinsPath(programDir)).string()};
  return {};
}

}  // namespace talvane
