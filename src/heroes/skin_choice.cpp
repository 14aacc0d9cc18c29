#include "heroes/skin_choice.h"

#include <algorithm>
#include <charconv>

#include "game/mount_list.h"
#include "heroes/applied_skins.h"
#include "heroes/hero_views.h"
#include "journal/journal.h"
#include "text/encoding.h"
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

namespace {

std::string PzShown(std::string_view programDir) { return Path(AppliedSkinsPath(programDir)).Shown(); }

}  // namespace

Status RecordHeroSkin(HeroTable& table, std::string_view programDir, int record, std::string_view key, int skin) {
  const JournalAction action(JoinText("skins: skin ", std::to_string(skin), " for ", GbkToUtf8(key)));
  int before = 1;
  {
    HeroCursor cursor = table.Lock();
    cursor.GoTo(record);
    before = static_cast<int>(cursor.ReadNumber(kAppliedSkin) + 0.5);
    if (!cursor.SetAppliedSkin(skin)) {
      return Failure{"the hero table (cc.edb) refused the skin; nothing was changed"};
    }
  }
  const Status written = WriteAppliedSkinValue(programDir, key, skin);
  if (written) return {};
  // pz.ini says what the table says, or the next start shows another skin than the game has: the
  // table gets its skin back.
  bool undone = false;
  {
    HeroCursor cursor = table.Lock();
    cursor.GoTo(record);
    undone = cursor.SetAppliedSkin(std::max(before, 1));
  }
  if (undone) return Failure{JoinText(written.reason(), "; nothing was changed")};
  return Failure{
      JoinText(written.reason(), "; the hero table (cc.edb) holds skin ", std::to_string(skin), ", pz.ini does not")};
}

SkinApplied ApplySkinChoice(HeroTable& table, std::string_view programDir, std::string_view gameRoot, int record,
                            std::string_view key, int pickedSkin) {
  // Without a pick the hero's pz.ini value is applied again, else the default skin; a value that
  // is no skin number counts as the default skin.
  SkinApplied applied;
  const JournalAction action(JoinText("skins: apply skin ", std::to_string(pickedSkin), " to ", GbkToUtf8(key)));
  if (Status plain = CheckHeroKey(key); !plain) {
    applied.written = plain;
    return applied;
  }
  const Result<std::string> before = ReadAppliedSkinValue(programDir, key);
  if (!before) {
    applied.skin = pickedSkin != 0 ? pickedSkin : 1;
    applied.written = Failure{JoinText(before.reason(), "; nothing was changed")};
    return applied;
  }
  if (!before->empty()) applied.previousMark = LeadingNumber(*before);
  applied.skin = pickedSkin != 0 ? pickedSkin : before->empty() ? 1 : std::max(applied.previousMark, 1);
  applied.written = RecordHeroSkin(table, programDir, record, key, applied.skin);
  if (!applied.written) return applied;
  applied.recorded = true;
  if (Status removed = RemoveModLine("Logz\\he", gameRoot); !removed) {
    applied.written =
        Failure{JoinText("the hero table and pz.ini hold skin ", std::to_string(applied.skin),
                         ", but the package list still names the custom hero skin pack: ", removed.reason())};
  }
  return applied;
}

Status ResetAllAppliedSkins(HeroTable& table) {
  HeroCursor cursor = table.Lock();
  if (cursor.SetAppliedSkinOfEveryRecord(1)) return {};
  return Failure{"the hero table (cc.edb) refused the default skins; every hero keeps the skin it had"};
}

Status ClearEverySkin(HeroTable& table, std::string_view programDir, std::string_view gameRoot,
                      const std::function<std::string()>& fetchStockText) {
  const JournalAction action("skins: clear every skin");
  const Status reset = ResetAllAppliedSkins(table);
  const Status deleted = DeleteAppliedSkins(programDir);
  const Status restored = RestoreStockMountList(gameRoot, fetchStockText);
  if (reset && deleted && restored) return {};
  // Each part is tried whatever became of the others; the reason says what holds and what not.
  std::string done, failed;
  const auto tell = [&](const Status& s, std::string_view part) {
    if (s) {
      done += done.empty() ? "" : "; ";
      done += part;
      return;
    }
    failed += failed.empty() ? "" : "; ";
    failed += s.reason();
  };
  tell(reset, "every hero of the hero table is back to the default skin");
  tell(deleted, JoinText(PzShown(programDir), " is deleted"));
  tell(restored, "the game folder is back to stock");
  return Failure{done.empty() ? JoinText(failed, "; nothing was cleared") : JoinText(failed, " (done: ", done, ")")};
}

}  // namespace talvane
