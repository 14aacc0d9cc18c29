#include "heroes/change_history.h"

#include <cmath>

#include "text/marker_text.h"

namespace talvane {

RecordAccess HeroTableRecordAccess(HeroTable& table) {
  RecordAccess access;
  const auto reach = [](const RecordTargetParts& parts, HeroCursor& cursor) {
    if (cursor.path().empty() || !(Path(cursor.path()) == Path(parts.databasePath))) return false;
    if (parts.record < 1 || parts.record > cursor.RecordCount()) return false;
    cursor.GoTo(parts.record);
    return SameText(cursor.ReadText(kHeroKey), parts.heroKey) == 0;
  };
  access.read = [&table, reach](const RecordTargetParts& parts) -> std::optional<std::string> {
    HeroCursor cursor = table.Lock();
    if (!reach(parts, cursor)) return std::nullopt;
    return RecordValues(static_cast<int>(std::lround(cursor.ReadNumber(kAppliedSkin))),
                        static_cast<int>(std::lround(cursor.ReadNumber(kAppliedIndex))));
  };
  access.write = [&table, reach](const RecordTargetParts& parts, std::string_view values) {
    HeroCursor cursor = table.Lock();
    if (!reach(parts, cursor)) return false;
    const std::string skin = TextLeftOf(values, " "), index = TextRightOf(values, " ");
    if (skin.empty() || index.empty()) return false;
    return cursor.SetAppliedFields(std::stoi(skin), std::stoi(index));
  };
  return access;
}

Result<UndoOutcome> UndoChange(int number, HeroTable& table, std::string_view action) {
  return UndoEntry(ProgramJournal(), number, HeroTableRecordAccess(table), action);
}

}  // namespace talvane
